// Captured pictures of the preview: their size read from the encoded bytes, fitting them into the
// preview area, turning displayed points into picture pixels, and cutting boxes out as PNG.

export interface Size {
  width: number;
  height: number;
}

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

// The preview area the picture is fitted into.
export const PREVIEW_AREA: Size = { width: 480, height: 400 };
export const MIN_BOX = 10;
export const MOVE_SLOP = 3;

function bytesOf(base64: string, count: number): Uint8Array {
  const raw = atob(base64.slice(0, Math.ceil(count / 3) * 4));
  return Uint8Array.from(raw, (c) => c.charCodeAt(0));
}

// The size a PNG or JPEG says it has, or null for anything else.
export function pictureSize(base64: string): Size | null {
  let bytes: Uint8Array;
  try {
    bytes = bytesOf(base64, 65536);
  } catch {
    return null;
  }
  const word = (at: number) => (bytes[at] << 8) | bytes[at + 1];
  if (bytes[0] === 0x89 && bytes[1] === 0x50 && bytes.length >= 24) {
    const long = (at: number) => ((bytes[at] << 24) | (bytes[at + 1] << 16) | word(at + 2)) >>> 0;
    return { width: long(16), height: long(20) };
  }
  if (bytes[0] !== 0xff || bytes[1] !== 0xd8) return null;
  for (let at = 2; at + 9 < bytes.length; ) {
    if (bytes[at] !== 0xff) return null;
    const marker = bytes[at + 1];
    // The frame headers, not the tables that share their range.
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
      return { width: word(at + 7), height: word(at + 5) };
    }
    at += 2 + word(at + 2);
  }
  return null;
}

// The largest whole-pixel size of the picture inside the area, aspect kept; never enlarged.
export function fitSize(picture: Size, area: Size): Size {
  const scale = Math.min(1, area.width / picture.width, area.height / picture.height);
  return { width: Math.max(1, Math.floor(picture.width * scale)), height: Math.max(1, Math.floor(picture.height * scale)) };
}

export const toPicture = (x: number, y: number, shown: Size, picture: Size) => ({
  x: Math.round((x * picture.width) / shown.width),
  y: Math.round((y * picture.height) / shown.height),
});

export const movedBeyondSlop = (a: { x: number; y: number }, b: { x: number; y: number }) =>
  Math.abs(a.x - b.x) + Math.abs(a.y - b.y) > MOVE_SLOP;

// The box between two picture points, or null when it is smaller than 10 × 10.
export function boxBetween(a: { x: number; y: number }, b: { x: number; y: number }): Box | null {
  const box = { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(a.x - b.x), h: Math.abs(a.y - b.y) };
  return box.w >= MIN_BOX && box.h >= MIN_BOX ? box : null;
}

// The box's pixels of a picture as PNG (Base64 text without the data-URL head).
export async function cropPng(src: string, box: Box): Promise<string> {
  const image = new Image();
  image.src = src;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = box.w;
  canvas.height = box.h;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('画布不可用');
  context.drawImage(image, box.x, box.y, box.w, box.h, 0, 0, box.w, box.h);
  return canvas.toDataURL('image/png').replace(/^data:image\/png;base64,/, '');
}
