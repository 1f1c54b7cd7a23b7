// Attack tests on a board, worked out from the attacked cell outwards so that a check test costs a
// few looks instead of every enemy piece's moves; and hypothetical moves played on a scratch board.
import { fileOf, indexAt, isHidden, kingsFacing, letterFor, onBoard, opponent, rankOf, roleAt, sideOf, type Board, type Side } from '../../chess-shared';
import { DIAGONAL, inPalace, KNIGHT, ORTHOGONAL, ownHalf, pseudoMoves, type Move } from '../moves';
import type { Variant } from '../position';

export const owned = (board: Board, cell: number, side: Side) => !!board[cell] && sideOf(board[cell]) === side;
// A revealed Jieqi advisor or bishop leaves palace and river behind.
const free = (board: Board, cell: number, variant: Variant) => variant === 'jieqi' && !isHidden(board[cell]);

// The cells of the side's pieces that attack the cell (whatever stands on it), kings facing aside;
// the search stops once `limit` are found.
export function attackers(board: Board, cell: number, side: Side, variant: Variant, limit = 32): number[] {
  const found: number[] = [];
  const f = fileOf(cell);
  const r = rankOf(cell);
  for (const [df, dr] of ORTHOGONAL) {
    let screens = 0;
    for (let file = f + df, rank = r + dr, step = 1; onBoard(file, rank) && screens < 2; file += df, rank += dr, step++) {
      const at = indexAt(file, rank);
      if (!board[at]) continue;
      if (owned(board, at, side)) {
        const role = roleAt(board, at);
        if (screens === 0 && (role === 'R' || (role === 'K' && step === 1 && inPalace(f, r, side)))) if (found.push(at) >= limit) return found;
        if (screens === 1 && role === 'C') if (found.push(at) >= limit) return found;
      }
      screens++;
    }
  }
  // A knight reaching the cell stands one step back from it.
  for (const [df, dr, lf, lr] of KNIGHT) {
    const file = f - df;
    const rank = r - dr;
    if (!onBoard(file, rank)) continue;
    const at = indexAt(file, rank);
    if (owned(board, at, side) && roleAt(board, at) === 'N' && !board[indexAt(file + lf, rank + lr)]) if (found.push(at) >= limit) return found;
  }
  const forward = side === 'w' ? 1 : -1;
  const pawnAt = (file: number, rank: number, sideways: boolean) => {
    if (!onBoard(file, rank)) return false;
    const at = indexAt(file, rank);
    return owned(board, at, side) && roleAt(board, at) === 'P' && (!sideways || !ownHalf(rank, side)) && found.push(at) >= limit;
  };
  if (pawnAt(f, r - forward, false) || pawnAt(f - 1, r, true) || pawnAt(f + 1, r, true)) return found;
  for (const [df, dr] of DIAGONAL) {
    if (onBoard(f + df, r + dr)) {
      const at = indexAt(f + df, r + dr);
      if (owned(board, at, side) && roleAt(board, at) === 'A' && (free(board, at, variant) || inPalace(f, r, side))) if (found.push(at) >= limit) return found;
    }
    if (onBoard(f + 2 * df, r + 2 * dr)) {
      const at = indexAt(f + 2 * df, r + 2 * dr);
      const eye = indexAt(f + df, r + dr);
      if (owned(board, at, side) && roleAt(board, at) === 'B' && !board[eye] && (free(board, at, variant) || ownHalf(r, side))) if (found.push(at) >= limit) return found;
    }
  }
  return found;
}

export const isAttacked = (board: Board, cell: number, side: Side, variant: Variant) => attackers(board, cell, side, variant, 1).length > 0;

export function kingInCheck(board: Board, side: Side, variant: Variant): boolean {
  const king = board.indexOf(side === 'w' ? 'K' : 'k');
  return king < 0 || kingsFacing(board) || isAttacked(board, king, opponent(side), variant);
}

// Plays a move on the board in place; a hidden piece lands as its role, the identity being unknown.
export function makeMove(board: Board, move: Move): string {
  const taken = board[move.to];
  const piece = board[move.from];
  board[move.to] = isHidden(piece) ? letterFor(roleAt(board, move.from), sideOf(piece)) : piece;
  board[move.from] = '';
  return taken;
}

export function unmakeMove(board: Board, move: Move, piece: string, taken: string) {
  board[move.from] = piece;
  board[move.to] = taken;
}

// Calls `visit` with each legal move of the side played on the board, undone afterwards; stops
// when `visit` returns true and then answers true.
export function someLegalMove(board: Board, side: Side, variant: Variant, visit: (move: Move) => boolean): boolean {
  for (const move of pseudoMoves(board, side, variant)) {
    const piece = board[move.from];
    const taken = makeMove(board, move);
    const stop = !kingInCheck(board, side, variant) && visit(move);
    unmakeMove(board, move, piece, taken);
    if (stop) return true;
  }
  return false;
}

export const hasLegalMove = (board: Board, side: Side, variant: Variant) => someLegalMove(board, side, variant, () => true);

// As `someLegalMove`, for the side's legal moves that check; whether a move checks is asked first,
// being the rarer answer.
export function someCheckingMove(board: Board, side: Side, variant: Variant, visit: (move: Move) => boolean): boolean {
  const foe = opponent(side);
  for (const move of pseudoMoves(board, side, variant)) {
    const piece = board[move.from];
    const taken = makeMove(board, move);
    const stop = kingInCheck(board, foe, variant) && !kingInCheck(board, side, variant) && visit(move);
    unmakeMove(board, move, piece, taken);
    if (stop) return true;
  }
  return false;
}
