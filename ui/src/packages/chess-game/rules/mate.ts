// Mate searches of the move classification, on a scratch board the caller gives up for them.
import { opponent, type Board, type Side } from '../../chess-shared';
import type { Variant } from '../position';
import { pieceTargets, type Move } from '../moves';
import { hasLegalMove, kingInCheck, makeMove, owned, someCheckingMove, someLegalMove, unmakeMove } from './attacks';

// The attacker's move that mates at once, or null. It is asked after the defender's legal replies
// only, so the defender's king is never left to be taken.
function mateInOne(board: Board, attacker: Side, variant: Variant): Move | null {
  const defender = opponent(attacker);
  let mate: Move | null = null;
  someCheckingMove(board, attacker, variant, (move) => !hasLegalMove(board, defender, variant) && !!(mate = move));
  return mate;
}

// Whether the move, if the attacker's piece can make it here, mates.
function matesWith(board: Board, attacker: Side, variant: Variant, move: Move): boolean {
  const piece = board[move.from];
  if (!owned(board, move.from, attacker) || owned(board, move.to, attacker)) return false;
  const reach: number[] = [];
  pieceTargets(board, move.from, variant, reach);
  if (!reach.includes(move.to)) return false;
  const defender = opponent(attacker);
  const taken = makeMove(board, move);
  const mates = kingInCheck(board, defender, variant) && !kingInCheck(board, attacker, variant) && !hasLegalMove(board, defender, variant);
  unmakeMove(board, move, piece, taken);
  return mates;
}

// Whether every legal reply of the defender, to move, leaves the attacker a mate in one. The mates
// found after earlier replies are tried first: most replies leave the same mate.
export function everyReplyMated(board: Board, defender: Side, variant: Variant): boolean {
  const attacker = opponent(defender);
  const known: Move[] = [];
  return !someLegalMove(board, defender, variant, () => {
    if (known.some((move) => matesWith(board, attacker, variant, move))) return false;
    const mate = mateInOne(board, attacker, variant);
    if (mate) known.push(mate);
    return !mate;
  });
}

// Whether the attacker, to move, mates by checks alone within `moves` of its own moves.
export function mateByChecks(board: Board, attacker: Side, variant: Variant, moves: number): boolean {
  const defender = opponent(attacker);
  return someCheckingMove(board, attacker, variant, () => {
    const escapes = someLegalMove(board, defender, variant, () => moves === 1 || !mateByChecks(board, attacker, variant, moves - 1));
    return !escapes;
  });
}
