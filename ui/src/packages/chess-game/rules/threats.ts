// Capture threats: an opponent piece newly attacked by the move, under the exchange conditions of
// xiangqi or the plainer test of Jieqi; and the xiangqi check that wins material whatever the reply.
import { isHidden, opponent, rankOf, roleAt, sideOf, type Board, type Side } from '../../chess-shared';
import { ownHalf, pieceTargets, pseudoMoves, type Move } from '../moves';
import type { Variant } from '../position';
import { attackers, kingInCheck, makeMove, owned, someCheckingMove, someLegalMove, unmakeMove } from './attacks';
import { PIECE_VALUES } from './types';

const valueAt = (board: Board, cell: number) => PIECE_VALUES[roleAt(board, cell)];

// Neither the king nor a pawn still on its own side of the river can be chased.
function chaseable(board: Board, cell: number): boolean {
  const role = roleAt(board, cell);
  return role !== 'K' && !(role === 'P' && ownHalf(rankOf(cell), sideOf(board[cell])));
}

function attackedCells(board: Board, side: Side, variant: Variant, revealedOnly: boolean): Uint8Array {
  const cells = new Uint8Array(90);
  const seen: number[] = [];
  for (let from = 0; from < 90; from++) {
    if (!owned(board, from, side) || (revealedOnly && isHidden(board[from]))) continue;
    seen.length = 0;
    pieceTargets(board, from, variant, seen);
    for (const to of seen) cells[to] = 1;
  }
  return cells;
}

// The opponent pieces that the mover's pieces attack after the move but not before.
function newTargets(before: Board, after: Board, mover: Side, variant: Variant, revealedOnly: boolean): number[] {
  const was = attackedCells(before, mover, variant, revealedOnly);
  const now = attackedCells(after, mover, variant, revealedOnly);
  const foe = opponent(mover);
  const found: number[] = [];
  for (let cell = 0; cell < 90; cell++) if (now[cell] && !was[cell] && owned(after, cell, foe) && chaseable(after, cell)) found.push(cell);
  return found;
}

export function xiangqiCaptureThreat(before: Board, after: Board, move: Move, mover: Side): boolean {
  const foe = opponent(mover);
  const movedKing = roleAt(after, move.to) === 'K';
  return newTargets(before, after, mover, 'xq', false).some((target) => {
    const hitters = attackers(after, target, mover, 'xq');
    if (movedKing && !hitters.some((cell) => cell !== move.to)) return false;
    const evenOffer =
      !movedKing &&
      valueAt(after, move.to) === valueAt(after, target) &&
      attackers(after, move.to, foe, 'xq').includes(target) &&
      attackers(after, move.to, mover, 'xq').length > 0;
    if (evenOffer) return false;
    if (!attackers(after, target, foe, 'xq').length) return true;
    // A king cannot take a protected piece, and pawns may chase freely.
    const takers = hitters.filter((cell) => !['P', 'K'].includes(roleAt(after, cell))).map((cell) => valueAt(after, cell));
    return takers.length > 0 && valueAt(after, target) - Math.min(...takers) > 0;
  });
}

// Whether the side, to move, has a legal capture by a piece other than a pawn that wins material.
function gainfulCapture(board: Board, side: Side): boolean {
  const foe = opponent(side);
  for (const move of pseudoMoves(board, side, 'xq')) {
    if (!board[move.to] || roleAt(board, move.from) === 'P' || !chaseable(board, move.to)) continue;
    const guarded = attackers(board, move.to, foe, 'xq').length > 0;
    if (valueAt(board, move.to) - (guarded ? valueAt(board, move.from) : 0) <= 0) continue;
    const piece = board[move.from];
    const taken = makeMove(board, move);
    const legal = !kingInCheck(board, side, 'xq');
    unmakeMove(board, move, piece, taken);
    if (legal) return true;
  }
  return false;
}

// Whether the side, to move on the board, has a check after which every reply leaves it a
// capture that wins material.
export function checkWinsMaterial(board: Board, side: Side): boolean {
  const foe = opponent(side);
  return someCheckingMove(board, side, 'xq', () => {
    let replies = 0;
    const escapes = someLegalMove(board, foe, 'xq', () => {
      replies++;
      return !gainfulCapture(board, side);
    });
    return replies > 0 && !escapes;
  });
}

// Jieqi: a revealed piece newly attacks a piece that no revealed piece of the mover attacked.
export const jieqiCaptureThreat = (before: Board, after: Board, mover: Side) => newTargets(before, after, mover, 'jieqi', true).length > 0;
