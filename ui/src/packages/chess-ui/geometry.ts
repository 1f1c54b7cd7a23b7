// Where things stand on a board skin: grid points in skin pixels, the square under a point, and
// the lines of move arrows. Squares are cell indices of the board array (row 0 = rank 9).
import { fileOf, indexAt, rankOf } from '../chess-shared';
import type { BoardSkin } from './skins';

export interface Point {
  x: number;
  y: number;
}

// The size of the skin's board image: the grid with its margins on both sides.
export function boardSize(skin: BoardSkin): { width: number; height: number } {
  return {
    width: Math.round(skin.offsetX * 2 + skin.gridWidth * 8),
    height: Math.round(skin.offsetY * 2 + skin.gridHeight * 9),
  };
}

// The grid point of a square; a flipped board shows black's side at the bottom.
export function gridPoint(skin: BoardSkin, square: number, flipped = false): Point {
  const file = fileOf(square);
  const row = 9 - rankOf(square);
  const col = flipped ? 8 - file : file;
  const line = flipped ? 9 - row : row;
  return { x: skin.offsetX + col * skin.gridWidth, y: skin.offsetY + line * skin.gridHeight };
}

// The square whose grid point lies within half a grid step of the point, or null.
export function squareAt(skin: BoardSkin, point: Point, flipped = false): number | null {
  const col = Math.round((point.x - skin.offsetX) / skin.gridWidth);
  const line = Math.round((point.y - skin.offsetY) / skin.gridHeight);
  if (col < 0 || col > 8 || line < 0 || line > 9) return null;
  const file = flipped ? 8 - col : col;
  const rank = flipped ? line : 9 - line;
  return indexAt(file, rank);
}

// The drawn size of a piece: the piece skin's width times the board skin's piece scale.
export const pieceSize = (skin: BoardSkin, pieceWidth: number) => pieceWidth * skin.pieceScale;

const isKnightStep = (from: number, to: number) => {
  const df = Math.abs(fileOf(from) - fileOf(to));
  const dr = Math.abs(rankOf(from) - rankOf(to));
  return (df === 1 && dr === 2) || (df === 2 && dr === 1);
};

// The corner points of a move arrow: straight, or for a knight's step with the elbow option an L
// that runs two points along the long side first, as the knight moves.
export function arrowPoints(skin: BoardSkin, from: number, to: number, options: { flipped?: boolean; knightElbow?: boolean } = {}): Point[] {
  const start = gridPoint(skin, from, options.flipped);
  const end = gridPoint(skin, to, options.flipped);
  if (!options.knightElbow || !isKnightStep(from, to)) return [start, end];
  const longFile = Math.abs(fileOf(from) - fileOf(to)) === 2;
  const corner = longFile ? indexAt(fileOf(to), rankOf(from)) : indexAt(fileOf(from), rankOf(to));
  return [start, gridPoint(skin, corner, options.flipped), end];
}
