// Clipboard pixels as the JPEG bytes the recognition service takes.
import type { RgbaImage } from '../native/wrappers';

export const JPEG_QUALITY = 0.95;

export async function jpegBytes(image: RgbaImage): Promise<Uint8Array> {
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('无法绘制剪贴板图片');
  context.putImageData(new ImageData(new Uint8ClampedArray(image.rgba), image.width, image.height), 0, 0);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', JPEG_QUALITY));
  if (!blob) throw new Error('无法编码剪贴板图片');
  return new Uint8Array(await blob.arrayBuffer());
}
