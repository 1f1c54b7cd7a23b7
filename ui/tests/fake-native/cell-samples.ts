// Feature texts of a board given in red's view, in the fake client's looks, with a style per point
// (noise, or another look blended in: a piece caught half way, an afterimage, a passing shadow).
import type { Board } from '../../src/packages/chess-shared';
import { boardFeatureText, cellSample, CELL_BYTES, detailSample, detailText as joinDetails, DETAIL_BYTES } from './features';

export { CELL_BYTES, DETAIL_BYTES };

// The clean look of a letter ('' for an empty point) in `size` bytes: the fake client's own.
export const look = (letter: string, size: number) => (size === CELL_BYTES ? cellSample(letter) : detailSample(letter, 0, 0, 0));

function prng(seed: number) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    return (s >>> 0) / 2 ** 32;
  };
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

// Letters of the screen's cells, row by row from the top left of the picture.
export const screenLetters = (board: Board, mirror = false) => Array.from({ length: 90 }, (_, n) => board[mirror ? 89 - n : n] ?? '');

export function featureText(board: Board, options: SceneOptions = {}): string {
  const letters = screenLetters(board, options.mirror);
  return boardFeatureText(letters, (n) => sample(letters[n], CELL_BYTES, options.style?.(n)));
}

export function detailText(board: Board, screenCells: number[], options: SceneOptions = {}): string {
  const letters = screenLetters(board, options.mirror);
  return joinDetails(screenCells.map((n) => (n >= 0 && n < 90 ? sample(letters[n], DETAIL_BYTES, options.style?.(n)) : new Uint8Array(DETAIL_BYTES))));
}
