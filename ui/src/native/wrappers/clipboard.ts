import { call } from './call';

export interface RgbaImage {
  width: number;
  height: number;
  rgba: number[];
}

// An image whose pixel data does not fill it is ignored, with a warning.
function whole(image: RgbaImage | null): RgbaImage | null {
  if (!image) return null;
  const expected = image.width * image.height * 4;
  if (image.rgba.length !== expected) {
    console.warn(`图片数据长度不匹配: 期望 ${expected}, 实际 ${image.rgba.length}`);
    return null;
  }
  return image;
}

// The desktop shell's own clipboard service.
export const clipboard = {
  writeText: (text: string) => call<null>('plugin:clipboard-manager|write_text', { text }),
  readText: () => call<string>('plugin:clipboard-manager|read_text'),
  async writeImage(image: RgbaImage) {
    if (whole(image)) await call<null>('plugin:clipboard-manager|write_image', { image });
  },
  readImage: async () => whole(await call<RgbaImage | null>('plugin:clipboard-manager|read_image')),
};
