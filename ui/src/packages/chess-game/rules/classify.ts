// The type bits of a move: what it does to the opponent (check, mate, threats) or else idle; in
// Jieqi a reveal or idle with the attacks on top.
import { isHidden, opponent, parseIccs } from '../../chess-shared';
import type { Game } from '../game';
import type { Move } from '../moves';
import type { Position } from '../position';
import { hasLegalMove, kingInCheck } from './attacks';
import { everyReplyMated, mateByChecks } from './mate';
import { checkWinsMaterial, jieqiCaptureThreat, xiangqiCaptureThreat } from './threats';
import { ATTACK_TYPES, MOVE_TYPE } from './types';

// A forced mate by checks counts as a threat when it takes at most this many of the mover's moves.
const MATE_BY_CHECKS_MOVES = 3;

export function classifyMove(before: Position, after: Position, move: Move): number {
  const variant = before.variant;
  const mover = before.side;
  const foe = opponent(mover);
  const board = [...after.board];
  const check = kingInCheck(board, foe, variant);
  const replies = hasLegalMove(board, foe, variant);
  let type = 0;
  if (check) type |= MOVE_TYPE.check;
  if (variant === 'jieqi') {
    type |= isHidden(before.board[move.from]) ? MOVE_TYPE.reveal : MOVE_TYPE.idle;
    if (replies && everyReplyMated(board, foe, variant)) type |= MOVE_TYPE.mateThreat;
    if (jieqiCaptureThreat(before.board, after.board, mover)) type |= MOVE_TYPE.captureThreat;
    return type;
  }
  if (check && !replies) type |= MOVE_TYPE.checkmate;
  // What the mover would do with a second move in a row; a check leaves no such move.
  const threatens = (search: () => boolean) => !check && search();
  if (replies && (everyReplyMated(board, foe, variant) || threatens(() => mateByChecks(board, mover, variant, MATE_BY_CHECKS_MOVES)))) {
    type |= MOVE_TYPE.mateThreat;
  }
  if (xiangqiCaptureThreat(before.board, after.board, move, mover) || threatens(() => checkWinsMaterial(board, mover))) {
    type |= MOVE_TYPE.captureThreat;
  }
  if (before.board[move.to]) type |= MOVE_TYPE.exchange;
  else if (!(type & ATTACK_TYPES)) type |= MOVE_TYPE.idle;
  return type;
}

// The node's move type, worked out once and kept on the node.
export function classifyNode(game: Game, id: string): number {
  const node = game.node(id);
  if (node.moveType || !node.parentMoveNodeId) return node.moveType;
  const { from, to } = parseIccs(node.notation!);
  node.moveType = classifyMove(game.positionAfter(node.parentMoveNodeId), game.positionAfter(id), { from, to });
  return node.moveType;
}
