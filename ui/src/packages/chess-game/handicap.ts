// Handicap start positions: red gives up the named pieces of the xiangqi start position.
import { squareIndex, XIANGQI_START_FEN } from '../chess-shared';
import { positionFromFen, positionFen } from './position';

export const HANDICAPS: Record<string, string[]> = {
  让左马: ['b0'],
  让右马: ['h0'],
  让双马: ['b0', 'h0'],
  让左车: ['a0'],
  让右车: ['i0'],
  让车马: ['a0', 'b0'],
  让双车: ['a0', 'i0'],
  让九子: ['a0', 'b0', 'c0', 'd0', 'f0', 'g0', 'h0', 'i0', 'b2'],
};

export function handicapFen(name: string): string {
  const squares = HANDICAPS[name];
  if (!squares) throw new Error(`未知的让子局面: ${name}`);
  const position = positionFromFen(XIANGQI_START_FEN);
  for (const square of squares) position.board[squareIndex(square)] = '';
  return positionFen(position);
}
