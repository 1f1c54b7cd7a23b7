import { describe, expect, it } from 'vitest';
import { boxBetween, fitSize, movedBeyondSlop, pictureSize, toPicture } from './picture';

const base64 = (bytes: number[]) => btoa(String.fromCharCode(...bytes));

describe('preview pictures', () => {
  it.each([
    ['a PNG', [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 0, 3, 0xc0, 0, 0, 2, 0xd0, 8, 6, 0, 0, 0], { width: 960, height: 720 }],
    // SOI, an APP0 segment, a DHT table (not a frame header), then the baseline frame header.
    ['a JPEG', [0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc4, 0, 3, 0, 0xff, 0xc0, 0, 11, 8, 0x02, 0x1c, 0x07, 0x80, 3, 1, 0x22, 0], { width: 1920, height: 540 }],
    ['something else', [1, 2, 3, 4, 5, 6], null],
  ])('reads the size of %s', (_, bytes, size) => {
    expect(pictureSize(base64(bytes))).toEqual(size);
  });

  it.each([
    [{ width: 960, height: 720 }, { width: 480, height: 360 }],
    [{ width: 1000, height: 300 }, { width: 480, height: 144 }],
    [{ width: 333, height: 1000 }, { width: 133, height: 400 }],
    [{ width: 200, height: 100 }, { width: 200, height: 100 }],
  ])('fits %j into the preview area as %j', (picture, shown) => {
    expect(fitSize(picture, { width: 480, height: 400 })).toEqual(shown);
  });

  it('turns display points into picture pixels', () => {
    expect(toPicture(15, 7, { width: 480, height: 360 }, { width: 960, height: 720 })).toEqual({ x: 30, y: 14 });
  });

  it.each([
    [{ x: 20, y: 20 }, { x: 29, y: 60 }, null],
    [{ x: 60, y: 60 }, { x: 20, y: 20 }, { x: 20, y: 20, w: 40, h: 40 }],
    [{ x: 0, y: 0 }, { x: 10, y: 10 }, { x: 0, y: 0, w: 10, h: 10 }],
  ])('a box from %j to %j: %j', (a, b, box) => {
    expect(boxBetween(a, b)).toEqual(box);
  });

  it.each([
    [{ x: 0, y: 0 }, { x: 2, y: 1 }, false],
    [{ x: 0, y: 0 }, { x: 2, y: 2 }, true],
  ])('a drag from %j to %j moved: %s', (a, b, moved) => {
    expect(movedBeyondSlop(a, b)).toBe(moved);
  });
});
