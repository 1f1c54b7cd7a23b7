// A position of the game model: the FEN fields, the variant and whether the pool is only estimated.
import { readFen, writeFen, type Board, type FenPosition, type Pool, type Side } from '../chess-shared';

export type Variant = 'xq' | 'jieqi';

export interface Position extends FenPosition {
  variant: Variant;
  poolEstimated: boolean;
}

// A FEN with hidden pieces or a pool is a Jieqi position unless the caller says otherwise.
export function positionFromFen(fen: string, variant?: Variant): Position {
  const read = readFen(fen);
  const jieqi = read.board.some((p) => p === 'X' || p === 'x') || Object.keys(read.pool).length > 0;
  return { ...read, variant: variant ?? (jieqi ? 'jieqi' : 'xq'), poolEstimated: false };
}

export const positionFen = (position: Position) => writeFen(position);

export function copyPosition(position: Position): Position {
  return { ...position, board: [...position.board] as Board, pool: { ...position.pool } as Pool };
}

export type { Side };
