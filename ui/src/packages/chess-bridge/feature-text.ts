// The feature texts of a capture: 12-byte samples per board cell after the "|", and 768-byte detail
// samples of chosen cells; their distances and the board key that small noise does not change.
export const CELL_BYTES = 12;
export const DETAIL_BYTES = 768;
const FNV_OFFSET = 2166136261;
const FNV_PRIME = 16777619;

const HEX = /^[0-9a-fA-F]*$/;
const stripPrefix = (text: string) => (text.startsWith('0x') || text.startsWith('0X') ? text.slice(2) : text);

function bytesOf(digits: string, size: number): Uint8Array[] | null {
  const count = Math.floor(digits.length / (size * 2));
  const used = digits.slice(0, count * size * 2);
  if (!HEX.test(used)) return null;
  const samples: Uint8Array[] = [];
  for (let n = 0; n < count; n++) {
    const sample = new Uint8Array(size);
    for (let i = 0; i < size; i++) sample[i] = parseInt(used.substr((n * size + i) * 2, 2), 16);
    samples.push(sample);
  }
  return samples;
}

// The cell samples of a capture's text in screen order; none for a bare frame hash or a bad digit.
export function parseCells(text: string): Uint8Array[] {
  const bar = text.indexOf('|');
  let digits: string;
  if (bar >= 0) digits = stripPrefix(text.slice(bar + 1));
  else {
    digits = stripPrefix(text);
    if (digits.length >= 16 && digits.length <= 31) return [];
  }
  return bytesOf(digits, CELL_BYTES) ?? [];
}

// The detail samples in the order asked for; any bad digit among them voids the whole text.
export const parseDetailText = (text: string): Uint8Array[] => bytesOf(stripPrefix(text), DETAIL_BYTES) ?? [];

export function sampleDistance(a: Uint8Array, b: Uint8Array, bound = Infinity): number {
  let sum = 0;
  for (let i = 0; i < a.length; i++) {
    sum += Math.abs(a[i] - b[i]);
    if (sum >= bound) return sum;
  }
  return sum;
}

export function boardKey(cells: Uint8Array[]): string {
  let key = 0;
  cells.forEach((cell, n) => {
    let h = (FNV_OFFSET ^ n) >>> 0;
    for (const b of cell) h = Math.imul(h ^ (b >> 3), FNV_PRIME) >>> 0;
    key ^= h;
  });
  return (key >>> 0).toString(16);
}

export function fnv1a(bytes: Uint8Array): number {
  let h = FNV_OFFSET;
  for (const b of bytes) h = Math.imul(h ^ b, FNV_PRIME) >>> 0;
  return h >>> 0;
}

export const sameBytes = (a: Uint8Array, b: Uint8Array) => a.length === b.length && a.every((v, i) => v === b[i]);
