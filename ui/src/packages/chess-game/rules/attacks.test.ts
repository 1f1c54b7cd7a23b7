import { describe, expect, it } from 'vitest';
import { JIEQI_START_FEN, sideOf, XIANGQI_START_FEN, type Board, type Side } from '../../chess-shared';
import { Game } from '../game';
import { inCheck, pieceTargets } from '../moves';
import type { Variant } from '../position';
import { attackers, kingInCheck } from './attacks';

// The attackers found the slow way: the pieces whose own moves could take something on the cell.
function slowAttackers(position: Board, cell: number, side: Side, variant: Variant): number[] {
  const board = [...position];
  board[cell] ||= side === 'w' ? 'p' : 'P';
  const found: number[] = [];
  for (let from = 0; from < 90; from++) {
    if (!board[from] || sideOf(board[from]) !== side) continue;
    const seen: number[] = [];
    pieceTargets(board, from, variant, seen);
    if (seen.includes(cell)) found.push(from);
  }
  return found;
}

function randomGames(fen: string, games: number, plies: number): Game[] {
  let state = 99;
  const random = () => ((state = (state * 1103515245 + 12345) % 2147483648) / 2147483648);
  const result: Game[] = [];
  for (let g = 0; g < games; g++) {
    const game = new Game(fen, { random });
    for (let i = 0; i < plies && game.legalMoves().length; i++) {
      const moves = game.legalMoveTexts();
      game.play(moves[Math.floor(random() * moves.length)]);
    }
    result.push(game);
  }
  return result;
}

describe('attack tests from the attacked cell', () => {
  it.each([
    ['xiangqi', XIANGQI_START_FEN],
    ['jieqi', JIEQI_START_FEN],
  ])('find the same attackers and checks as the pieces own moves in random %s games', (_, fen) => {
    let compared = 0;
    for (const game of randomGames(fen, 2, 40)) {
      for (const id of game.line().map((n) => n.moveNodeId)) {
        const { board, variant } = game.positionAfter(id);
        for (let cell = 0; cell < 90; cell++) {
          for (const side of ['w', 'b'] as const) {
            expect(attackers(board, cell, side, variant).sort((a, b) => a - b)).toEqual(slowAttackers(board, cell, side, variant));
            compared++;
          }
        }
        for (const side of ['w', 'b'] as const) expect(kingInCheck(board, side, variant)).toBe(inCheck(board, side, variant));
      }
    }
    expect(compared).toBeGreaterThan(14000);
  });
});
