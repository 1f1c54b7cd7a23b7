// Mate searches of the move classification, on a scratch board the caller gives up for them.
import { opponent, type Board, type Side } from '../../chess-shared';
import type { Variant } from '../position';
import { isMated, kingInCheck, someLegalMove } from './attacks';

// Whether the attacker, to move, mates at once (taking the king counts).
export function mateInOne(board: Board, attacker: Side, variant: Variant): boolean {
  const defender = opponent(attacker);
  if (kingInCheck(board, defender, variant)) return true;
  return someLegalMove(board, attacker, variant, () => isMated(board, defender, variant));
}

// Whether every legal reply of the defender, to move, leaves the attacker a mate in one.
export function everyReplyMated(board: Board, defender: Side, variant: Variant): boolean {
  const attacker = opponent(defender);
  return !someLegalMove(board, defender, variant, () => !mateInOne(board, attacker, variant));
}

// Whether the attacker, to move, mates by checks alone within `moves` of its own moves.
export function mateByChecks(board: Board, attacker: Side, variant: Variant, moves: number): boolean {
  const defender = opponent(attacker);
  return someLegalMove(board, attacker, variant, () => {
    if (!kingInCheck(board, defender, variant)) return false;
    const escapes = someLegalMove(board, defender, variant, () => moves === 1 || !mateByChecks(board, attacker, variant, moves - 1));
    return !escapes;
  });
}
