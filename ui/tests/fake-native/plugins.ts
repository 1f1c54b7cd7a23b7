// The few services of the desktop shell itself that the pages use.
import type { Handler } from './types';

let clipboardText = '';
let clipboardImage: unknown = null;

export const pluginHandlers: Record<string, Handler> = {
  'plugin:window|minimize': () => null,
  'plugin:window|close': () => null,
  'plugin:window|set_min_size': () => null,
  'plugin:window|set_max_size': () => null,
  'plugin:clipboard-manager|write_text': ({ text }) => {
    clipboardText = text;
    return null;
  },
  'plugin:clipboard-manager|read_text': () => clipboardText,
  'plugin:clipboard-manager|write_image': ({ image }) => {
    const { width, height, rgba } = image ?? {};
    if (!Array.isArray(rgba) || rgba.length !== width * height * 4) {
      throw `image data length ${rgba?.length ?? 0} does not match ${width * height * 4}`;
    }
    clipboardImage = structuredClone(image);
    return null;
  },
  'plugin:clipboard-manager|read_image': () => structuredClone(clipboardImage),
  'plugin:event|emit': ({ event, payload }, fake) => {
    fake.emit(event, payload);
    return null;
  },
};
