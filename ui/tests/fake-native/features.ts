// What the fake game client's picture gives the detection commands, laid out as the real ones lay
// it out: a board feature text ("0x" + 90 point hashes from the last cell to the first, "|", "0x" +
// 12 colour bytes per cell from the first) and 768-byte cell details. A piece looks the same
// wherever it stands; details carry a little noise that changes with every capture.

export const CELL_BYTES = 12;
export const DETAIL_BYTES = 768;

// 32-bit FNV-1a of a text: the seed of what a piece looks like.
function fnv(text: string): number {
  let h = 2166136261;
  for (const ch of text) h = Math.imul(h ^ ch.charCodeAt(0), 16777619) >>> 0;
  return h;
}

// xorshift32 from a seed, never 0.
function generator(seed: number) {
  let state = seed || 0x9e3779b9;
  return () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>>= 0);
  };
}

function bytesOf(key: string, count: number): Uint8Array {
  const next = generator(fnv(key));
  return Uint8Array.from({ length: count }, () => next() & 0xff);
}

const cache = new Map<string, Uint8Array>();
function look(key: string, count: number): Uint8Array {
  let bytes = cache.get(key);
  if (!bytes) cache.set(key, (bytes = bytesOf(key, count)));
  return bytes;
}

// The cell sample of a piece letter, or of an empty point for "".
export const cellSample = (piece: string) => look(`cell:${piece}`, CELL_BYTES);

const hex = (bytes: Uint8Array) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

function pointHash(piece: string): string {
  const next = generator(fnv(`point:${piece}`));
  return (next().toString(16).padStart(8, '0') + next().toString(16).padStart(8, '0')).slice(0, 16);
}

// `screen` holds the piece letter ("" for none) of each of the 90 points as the window shows them;
// `sampleAt` may give a point another sample than its piece's clean look.
export function boardFeatureText(screen: string[], sampleAt?: (point: number) => Uint8Array): string {
  const hashes = screen.map(pointHash).reverse().join('');
  return `0x${hashes}|0x${screen.map((piece, n) => hex(sampleAt?.(n) ?? cellSample(piece))).join('')}`;
}

// The plain frame fingerprint of a picture without a board rectangle: "0x" + 16 digits.
export function frameFingerprint(content: string): string {
  const next = generator(fnv(`frame:${content}`));
  return `0x${next().toString(16).padStart(8, '0')}${next().toString(16).padStart(8, '0')}`;
}

// The detail block of a piece at one capture: the piece's own bytes moved by at most `noise`.
export function detailSample(piece: string, capture: number, cell: number, noise: number): Uint8Array {
  const base = look(`detail:${piece}`, DETAIL_BYTES);
  const next = generator(fnv(`noise:${capture}:${cell}`));
  return base.map((b) => Math.min(255, Math.max(0, b + (noise ? (next() % (2 * noise + 1)) - noise : 0))));
}

export const detailText = (samples: Uint8Array[]) => `0x${samples.map(hex).join('')}`;
