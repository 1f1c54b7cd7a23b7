import { describe, expect, it, vi } from 'vitest';
import type { EngineSearchResult, SearchOptions } from '../packages/chess-engine';
import { Game } from '../packages/chess-game';
import { XIANGQI_START_FEN } from '../packages/chess-shared';
import { accuracy, rateMoves, rating, winRate } from './move-rating';

const result = (bestmove: string, score: { cp?: number; mate?: number }): EngineSearchResult => ({ bestmove, ponder: null, score, depth: 9, time: 40, infos: [] });

describe('move rating', () => {
  it.each([
    [0, 50], [30, 52.75875538925041], [300, 75.11255009383484], [-300, 24.88744990616516], [30000, 100], [-30000, 0],
  ])('win rate of %s is %s', (score, rate) => {
    expect(winRate(score)).toBeCloseTo(rate, 9);
  });

  it.each([[0, 99.9999], [5, 79.81704006344074], [30, 24.775551619983403], [100, 0]])('accuracy at an average loss of %s is %s', (loss, value) => {
    expect(accuracy(loss)).toBeCloseTo(value, 9);
  });

  it.each([
    [50, 50, true, 'best'],
    [30000, 30000, false, 'slow'],
    [30000, 900, false, 'blunder'],
    [300, -100, false, 'blunder'],
    [200, 50, false, 'mistake'],
    [100, 0, false, 'inaccuracy'],
    [30, 0, false, 'good'],
    [3, 0, false, 'excellent'],
  ] as const)('best %s, played %s: %s', (best, played, isBest, expected) => {
    expect(rating(best, played, isBest)).toBe(expected);
  });

  // The engine prefers h2e2 at +40; any other move scores as the script says.
  function engine(scores: Record<string, { cp?: number; mate?: number }>) {
    const calls: SearchOptions[] = [];
    const search = vi.fn(async (_fen: string, options: SearchOptions) => {
      calls.push(options);
      const move = options.searchmoves?.[0] ?? 'h2e2';
      return result(move, options.searchmoves ? scores[move] : { cp: 40 });
    });
    return { search, calls };
  }

  it.each([
    ['the best move', 'h2e2', {}, 1, { score: -40, mate: null, rating: 'best' }],
    ['another move', 'b2e2', { b2e2: { cp: 35 } }, 2, { score: -35, mate: null, rating: 'excellent' }],
    ['a mate missed', 'b2e2', { b2e2: { mate: -3 } }, 2, { score: 30000, mate: 3, rating: 'blunder' }],
  ])('rates %s with its searches', async (_, move, scores, searches, node) => {
    const game = new Game(XIANGQI_START_FEN);
    const played = game.play(move);
    const { search, calls } = engine(scores);
    await rateMoves(game, { search, limits: { depth: 9 }, skipped: new Set(), current: () => true });
    expect(calls).toHaveLength(searches);
    expect(game.node(played.moveNodeId)).toMatchObject({ ...node, depth: 9, time: 40 });
  });

  it('stops between moves once a newer run starts, and leaves skipped moves alone', async () => {
    const game = new Game(XIANGQI_START_FEN);
    const first = game.play('h2e2');
    const second = game.play('h9g7');
    const third = game.play('b0c2');
    let runs = 0;
    const { search } = engine({ h9g7: { cp: 1 }, b0c2: { cp: 2 } });
    await rateMoves(game, { search, limits: {}, skipped: new Set([second.moveNodeId]), current: () => ++runs <= 1 });
    expect([first, second, third].map((n) => game.node(n.moveNodeId).rating)).toEqual(['best', null, null]);
  });

  it('remembers the moves still unrated after two passes, and a forced run forgets them', async () => {
    const game = new Game(XIANGQI_START_FEN);
    const move = game.play('b2e2');
    const skipped = new Set<string>();
    const { search } = engine({ b2e2: { cp: 30000 } });
    expect(await rateMoves(game, { search, limits: {}, skipped, current: () => true })).toEqual([move.moveNodeId]);
    expect(search).toHaveBeenCalledTimes(4);
    expect(await rateMoves(game, { search, limits: {}, skipped, current: () => true })).toEqual([]);
    expect(search).toHaveBeenCalledTimes(4);
    await rateMoves(game, { search, limits: {}, skipped, force: true, current: () => true });
    expect(search).toHaveBeenCalledTimes(8);
  });
});
