// The few services of the desktop shell itself that the pages use.
import type { FakeNative, Handler } from './types';

// Each fake has its own clipboard, holding a text or an image, as a real one does.
const clipboards = new WeakMap<FakeNative, { text: string; image: unknown }>();
const clipboardOf = (fake: FakeNative) => clipboards.get(fake) ?? clipboards.set(fake, { text: '', image: null }).get(fake)!;

export const pluginHandlers: Record<string, Handler> = {
  'plugin:window|minimize': () => null,
  'plugin:window|close': () => null,
  'plugin:window|set_min_size': () => null,
  'plugin:window|set_max_size': () => null,
  'plugin:clipboard-manager|write_text': ({ text }, fake) => {
    clipboards.set(fake, { text, image: null });
    return null;
  },
  'plugin:clipboard-manager|read_text': (_, fake) => clipboardOf(fake).text,
  'plugin:clipboard-manager|write_image': ({ image }, fake) => {
    const { width, height, rgba } = image ?? {};
    if (!Array.isArray(rgba) || rgba.length !== width * height * 4) {
      throw `image data length ${rgba?.length ?? 0} does not match ${width * height * 4}`;
    }
    clipboards.set(fake, { text: '', image: structuredClone(image) });
    return null;
  },
  'plugin:clipboard-manager|read_image': (_, fake) => structuredClone(clipboardOf(fake).image),
  'plugin:event|emit': ({ event, payload }, fake) => {
    fake.emit(event, payload);
    return null;
  },
};
