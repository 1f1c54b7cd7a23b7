import { describe, expect, it } from 'vitest';
import { JIEQI_START_FEN, XIANGQI_START_FEN } from '../packages/chess-shared';
import { boardGame } from './board-link';

describe('board link', () => {
  it.each([
    [XIANGQI_START_FEN, false, 'red', 44],
    [XIANGQI_START_FEN.replace(' w ', ' b '), false, 'black', 44],
    [JIEQI_START_FEN, true, 'red', 44],
  ])('reads %s', (fen, jieqi, side, moves) => {
    const game = boardGame(fen, () => true);
    expect([game.jieqi, game.sideToMove, game.legalMoves.length]).toEqual([jieqi, side, moves]);
    expect(game.legalMoves).toContain(side === 'red' ? 'h2e2' : 'h7e7');
    expect(game.forbiddenMoves('h2e2')).toBeNull();
  });
});
