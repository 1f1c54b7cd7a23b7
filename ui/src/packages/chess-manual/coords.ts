// Square codes of the record formats: file x 0 to 8 (a to i) and row y, counted from the top
// (rank 9) or, in XQF, from red's side (rank 0).
import { FILES, indexAt, squareIndex, fileOf, rankOf } from '../chess-shared';

export const squareFromTop = (x: number, y: number) => `${FILES[x]}${9 - y}`;
export const squareFromBottom = (x: number, y: number) => `${FILES[x]}${y}`;

// x and y from the top of an ICCS square name.
export function topXY(square: string): [number, number] {
  const index = squareIndex(square);
  return [fileOf(index), 9 - rankOf(index)];
}

export const validXY = (x: number, y: number) => x >= 0 && x <= 8 && y >= 0 && y <= 9;
export const cellFromTop = (x: number, y: number) => indexAt(x, 9 - y);

// The 32 piece slots of binit and XQF headers.
export const SLOT_LETTERS = 'RNBAKABNRCCPPPPPrnbakabnrccppppp';
