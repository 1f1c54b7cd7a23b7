import { describe, expect, it } from 'vitest';
import { Game } from '../packages/chess-game';
import { XIANGQI_START_FEN } from '../packages/chess-shared';
import { boardSkin, pieceSkin } from '../packages/chess-ui';
import { encodeGif, frameDelay, gifFrames } from './gif-export';

// Knights out and back: a legal game of any length.
function knightsGame(moves: number): Game {
  const game = new Game(XIANGQI_START_FEN);
  const cycle = ['h0g2', 'h9g7', 'g2h0', 'g7h9'];
  for (let i = 0; i < moves; i++) game.play(cycle[i % 4]);
  return game;
}

describe('GIF frames', () => {
  it.each([
    [0, 1, null],
    [3, 4, null],
    [120, 121, null],
    [130, 121, '着法超过 120 步，GIF 仅包含前 120 步'],
  ])('a game of %i moves gives %i frames', (moves, count, warning) => {
    const plan = gifFrames(knightsGame(moves));
    expect([plan.frames.length, plan.warning]).toEqual([count, warning]);
  });

  it('starts at the start position and marks each move', () => {
    const game = knightsGame(2);
    game.toStart();
    const { frames } = gifFrames(game);
    expect(frames[0]).toEqual({ board: game.positionAfter(game.rootId).board, lastMove: null });
    // h0 is cell 88 (bottom row), g2 is cell 69.
    expect(frames[1].lastMove).toEqual({ from: 88, to: 69 });
    expect(frames[2].board[9 * 2 + 6]).toBe('n');
  });

  it('follows the main line only', () => {
    const game = knightsGame(1);
    game.toStart();
    game.play('b0c2');
    expect(gifFrames(game).frames.map((f) => f.lastMove)).toEqual([null, { from: 88, to: 69 }]);
  });

  it.each([[0, 3, 700], [1, 3, 700], [2, 3, 2000], [0, 1, 2000]])('frame %i of %i shows %i ms', (index, count, ms) => {
    expect(frameDelay(index, count)).toBe(ms);
  });

  it('refuses an empty frame list', async () => {
    const look = { boardSkin: boardSkin('default'), pieceSkin: pieceSkin('default'), flipped: false, showCoord: false };
    await expect(encodeGif([], look, () => { throw new Error('no encoder wanted'); })).rejects.toThrow('GIF 帧序列为空');
  });
});
