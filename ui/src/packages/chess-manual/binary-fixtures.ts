// Record files for the tests, put together byte by byte from the formats' layouts, apart from the
// writers; and the XQF key scheme transcribed once more, as a scrambler.
const le32 = (n: number) => [n & 255, (n >>> 8) & 255, (n >>> 16) & 255, (n >>> 24) & 255];

// GBK of the few characters the fixtures use.
export const GBK: Record<string, number[]> = { 北京: [0xb1, 0xb1, 0xbe, 0xa9], 中炮: [0xd6, 0xd0, 0xc5, 0xda], 甲: [0xbc, 0xd7] };

// h2e2 (red cannon 26) and h9g7 (black knight 6), rows counted from the top.
export const CHE_TWO_MOVES = Uint8Array.from([0, 2, 26, 0, 1, 7, 7, 7, 4, 0, 1, 0, 6, 0, 0, 0, 7, 2, 6, 0, 2, 0]);

export function mxqFile(strings: (string | number[])[]): Uint8Array {
  const bytes: number[] = [];
  for (const s of strings) {
    const b = typeof s === 'string' ? [...s].map((c) => c.charCodeAt(0)) : s;
    bytes.push(b.length, ...b);
  }
  return Uint8Array.from(bytes);
}

// Piece codes x × 10 + y of the standard start, y from red's side, in the slot order.
export const XQF_START = [0, 10, 20, 30, 40, 50, 60, 70, 80, 12, 72, 3, 23, 43, 63, 83, 9, 19, 29, 39, 49, 59, 69, 79, 89, 17, 77, 6, 26, 46, 66, 86];

// A version 10 file: the start record, then h2e2 commented 中炮 and h9g7, title 甲, red won.
export function xqfV10(): Uint8Array {
  const header = Array<number>(1024).fill(0);
  header.splice(0, 3, 0x58, 0x51, 10);
  header.splice(16, 32, ...XQF_START);
  header[51] = 1;
  header.splice(80, 3, 2, ...GBK.甲);
  const body = [24, 32, 240, 255, ...le32(0), 72 + 24, 42 + 32, 240, 0, ...le32(4), ...GBK.中炮, 79 + 24, 67 + 32, 0, 0, ...le32(0)];
  return Uint8Array.from([...header, ...body]);
}

// Turns a version 10 file into one of a later version scrambled with the given key bytes.
export function scrambleXqf(v10: Uint8Array, version: number, key: { mask: number; or: number[]; sum: number; xy: number; from: number; to: number }): Uint8Array {
  const out = [...v10.subarray(0, 1024)];
  out[2] = version;
  out[3] = key.mask;
  out.splice(8, 4, ...key.or);
  out.splice(12, 4, key.sum, key.xy, key.from, key.to);
  const f = (x: number) => (x * x * 54 + 221) & 255;
  const xy = (f(key.xy) * key.xy) & 255;
  const kFrom = (f(key.from) * xy) & 255;
  const kTo = (f(key.to) * kFrom) & 255;
  const commentSize = ((key.sum * 256 + key.xy) % 32000) + 767;
  const places = [...v10.subarray(16, 48)];
  for (let i = 0; i < 32; i++) out[16 + i] = (places[version >= 12 ? (i + xy + 1) & 31 : i] + xy) & 255;
  const body: number[] = [];
  for (let at = 1024; at < v10.length; ) {
    const [from, to, tag, reserved] = v10.subarray(at, at + 4);
    const length = v10[at + 4] | (v10[at + 5] << 8);
    const comment = [...v10.subarray(at + 8, at + 8 + length)];
    const flags = (tag & 0x80) | (length ? 0x20 : 0);
    body.push((from + kFrom) & 255, (to + kTo) & 255, flags, reserved);
    if (length) body.push(...le32(length + commentSize), ...comment);
    at += 8 + length;
  }
  const copyright = '[(C) Copyright Mr. Dong Shiwei.]';
  const keyBytes = [(key.sum & key.mask) | key.or[0], (key.xy & key.mask) | key.or[1], (key.from & key.mask) | key.or[2], (key.to & key.mask) | key.or[3]];
  body.forEach((b, i) => body.splice(i, 1, (b + (copyright.charCodeAt(i % 32) & keyBytes[i % 4])) & 255));
  return Uint8Array.from([...out, ...body]);
}
