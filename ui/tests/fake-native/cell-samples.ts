// The feature texts of a fake game client's board as the capture commands write them: "0x" + 90 point
// hashes, "|", "0x" + 90 cells of 12 colour bytes, and 768-byte detail blocks of chosen cells. Each
// piece letter (and the empty point) has its own look; noise and blends imitate a real picture.
import type { Board } from '../../src/packages/chess-shared';

export const CELL_BYTES = 12;
export const DETAIL_BYTES = 768;

function prng(seed: number) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    return (s >>> 0) / 2 ** 32;
  };
}

const seedOf = (letter: string, salt: number) => [...(letter || '.')].reduce((h, ch) => Math.imul(h ^ ch.charCodeAt(0), 16777619) >>> 0, 2166136261 ^ salt);

const looks = new Map<string, Uint8Array>();
// The clean look of a letter ('' for an empty point) in `size` bytes.
export function look(letter: string, size: number): Uint8Array {
  const key = letter + ':' + size;
  let bytes = looks.get(key);
  if (!bytes) {
    const random = prng(seedOf(letter, size));
    bytes = Uint8Array.from({ length: size }, () => 64 + Math.floor(random() * 128));
    looks.set(key, bytes);
  }
  return bytes;
}

export interface SampleStyle {
  // Largest change per byte, drawn from `seed`.
  noise?: number;
  seed?: number;
  // Share (0..1) of another letter's look mixed in: a piece half way through a cell, an afterimage.
  blend?: { letter: string; share: number };
}

export function sample(letter: string, size: number, style: SampleStyle = {}): Uint8Array {
  const base = look(letter, size);
  const other = style.blend ? look(style.blend.letter, size) : null;
  const share = style.blend?.share ?? 0;
  const random = prng(style.seed ?? 7);
  return base.map((b, i) => {
    const mixed = other ? Math.round(b * (1 - share) + other[i] * share) : b;
    const jitter = style.noise ? Math.round((random() * 2 - 1) * style.noise) : 0;
    return Math.max(0, Math.min(255, mixed + jitter));
  });
}

export interface SceneOptions {
  // The user plays black: the picture shows the board turned round.
  mirror?: boolean;
  style?: (screenCell: number) => SampleStyle | undefined;
}

const hex = (bytes: Uint8Array) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

// Letters of the screen's cells, row by row from the top left of the picture.
export const screenLetters = (board: Board, mirror = false) => Array.from({ length: 90 }, (_, n) => board[mirror ? 89 - n : n] ?? '');

export function featureText(board: Board, options: SceneOptions = {}): string {
  const letters = screenLetters(board, options.mirror);
  const cells = letters.map((letter, n) => sample(letter, CELL_BYTES, options.style?.(n)));
  const hashes = letters.map((_, n) => hex(cells[89 - n].slice(0, 8)));
  return '0x' + hashes.join('') + '|0x' + cells.map(hex).join('');
}

export function detailText(board: Board, screenCells: number[], options: SceneOptions = {}): string {
  const letters = screenLetters(board, options.mirror);
  return '0x' + screenCells.map((n) => hex(n >= 0 && n < 90 ? sample(letters[n], DETAIL_BYTES, options.style?.(n)) : new Uint8Array(DETAIL_BYTES))).join('');
}
