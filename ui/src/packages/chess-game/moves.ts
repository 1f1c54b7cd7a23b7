// Moves of xiangqi and Jieqi. A hidden piece moves as the role of its start square; in Jieqi a
// revealed advisor or bishop moves free of palace and river.
import { fileOf, indexAt, kingsFacing, onBoard, rankOf, roleAt, sideOf, type Board, type Side } from '../chess-shared';
import type { Position, Variant } from './position';

export interface Move {
  from: number;
  to: number;
}

export const ORTHOGONAL = [[1, 0], [-1, 0], [0, 1], [0, -1]];
export const DIAGONAL = [[1, 1], [1, -1], [-1, 1], [-1, -1]];
// A knight's step (df, dr) over its leg at (lf, lr).
export const KNIGHT = [[1, 2, 0, 1], [-1, 2, 0, 1], [1, -2, 0, -1], [-1, -2, 0, -1], [2, 1, 1, 0], [2, -1, 1, 0], [-2, 1, -1, 0], [-2, -1, -1, 0]];

export const inPalace = (file: number, rank: number, side: Side) => file >= 3 && file <= 5 && (side === 'w' ? rank <= 2 : rank >= 7);
export const ownHalf = (rank: number, side: Side) => (side === 'w' ? rank <= 4 : rank >= 5);

// Targets of the piece on `from`, own pieces not excluded yet.
export function pieceTargets(board: Board, from: number, variant: Variant, out: number[]) {
  const side = sideOf(board[from]);
  const role = roleAt(board, from);
  const hidden = board[from] === 'X' || board[from] === 'x';
  const free = variant === 'jieqi' && !hidden;
  const f = fileOf(from);
  const r = rankOf(from);
  const push = (file: number, rank: number) => onBoard(file, rank) && out.push(indexAt(file, rank));
  switch (role) {
    case 'K':
      for (const [df, dr] of ORTHOGONAL) if (inPalace(f + df, r + dr, side)) push(f + df, r + dr);
      return;
    case 'A':
      for (const [df, dr] of DIAGONAL) if (free || inPalace(f + df, r + dr, side)) push(f + df, r + dr);
      return;
    case 'B':
      for (const [df, dr] of DIAGONAL) {
        const file = f + 2 * df;
        const rank = r + 2 * dr;
        if (!onBoard(file, rank) || board[indexAt(f + df, r + dr)]) continue;
        if (free || ownHalf(rank, side)) push(file, rank);
      }
      return;
    case 'N':
      for (const [df, dr, lf, lr] of KNIGHT) {
        if (onBoard(f + df, r + dr) && !board[indexAt(f + lf, r + lr)]) push(f + df, r + dr);
      }
      return;
    case 'R':
    case 'C':
      for (const [df, dr] of ORTHOGONAL) {
        let screen = false;
        for (let file = f + df, rank = r + dr; onBoard(file, rank); file += df, rank += dr) {
          const occupied = !!board[indexAt(file, rank)];
          if (role === 'R' || !screen) {
            if (!occupied || role === 'R') push(file, rank);
            if (occupied) {
              if (role === 'R') break;
              screen = true;
            }
          } else if (occupied) {
            push(file, rank);
            break;
          }
        }
      }
      return;
    case 'P': {
      const forward = side === 'w' ? 1 : -1;
      push(f, r + forward);
      if (!ownHalf(r, side)) {
        push(f + 1, r);
        push(f - 1, r);
      }
      return;
    }
  }
}

// Whether the side's king is attacked, facing kings counting as check.
export function inCheck(board: Board, side: Side, variant: Variant): boolean {
  if (kingsFacing(board)) return true;
  const king = board.indexOf(side === 'w' ? 'K' : 'k');
  const seen: number[] = [];
  for (let i = 0; i < 90; i++) {
    if (!board[i] || sideOf(board[i]) === side) continue;
    seen.length = 0;
    pieceTargets(board, i, variant, seen);
    if (seen.includes(king)) return true;
  }
  return false;
}

export function pseudoMoves(board: Board, side: Side, variant: Variant): Move[] {
  const moves: Move[] = [];
  const seen: number[] = [];
  for (let from = 0; from < 90; from++) {
    const piece = board[from];
    if (!piece || sideOf(piece) !== side) continue;
    seen.length = 0;
    pieceTargets(board, from, variant, seen);
    for (const to of seen) if (!board[to] || sideOf(board[to]) !== side) moves.push({ from, to });
  }
  return moves;
}

// The legal moves: the mover's king is not in check afterwards. What a hidden piece reveals
// cannot change that, so the moves are the same for every identity.
export function legalMoves(position: Pick<Position, 'board' | 'side' | 'variant'>): Move[] {
  const board = [...position.board];
  return pseudoMoves(board, position.side, position.variant).filter(({ from, to }) => {
    const moved = board[from];
    const taken = board[to];
    board[to] = moved;
    board[from] = '';
    const ok = !inCheck(board, position.side, position.variant);
    board[from] = moved;
    board[to] = taken;
    return ok;
  });
}
