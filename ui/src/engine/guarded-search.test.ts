import { describe, expect, it, vi } from 'vitest';
import type { EngineSearchResult, SearchOptions } from '../packages/chess-engine';
import { guardedSearch, type GuardedGame } from './guarded-search';

const result = (bestmove: string): EngineSearchResult => ({ bestmove, ponder: null, score: { cp: 1 }, depth: 3, time: 5, infos: [] });

// The engine answers the first allowed move of its preference order.
function engine(preference: string[]) {
  const calls: SearchOptions[] = [];
  const search = vi.fn(async (_fen: string, options: SearchOptions) => {
    calls.push(options);
    return result(preference.find((m) => !options.searchmoves || options.searchmoves.includes(m)) ?? '0000');
  });
  return { search, calls };
}

function game(forbidden: Record<string, string[]>, fields: Partial<GuardedGame> = {}): GuardedGame {
  return {
    jieqi: false, fen: 'F w', legalMoves: ['a', 'b', 'c', 'd'], unchanged: () => true,
    forbiddenMoves: (move) => (forbidden[move] ? { code: 'PERPETUAL_CHECK', forbiddenMoves: forbidden[move] } : null),
    ...fields,
  };
}

describe('rule-guarded search', () => {
  it.each([
    ['a free best move', {}, null, 'a', [undefined]],
    ['a forbidden best move searched again without it', { a: ['a'] }, null, 'b', [undefined, ['b', 'c', 'd']]],
    ['at most two searches again', { a: ['a'], b: ['b'], c: ['c'] }, null, 'c', [undefined, ['b', 'c', 'd'], ['c', 'd']]],
    ['a warning forbidding several moves', { a: ['a', 'b'] }, null, 'c', [undefined, ['c', 'd']]],
    ['the banned move left out from the first search', {}, 'a', 'b', [['b', 'c', 'd']]],
    ['the last result when no move is left', { a: ['a', 'b', 'c', 'd'] }, null, 'a', [undefined]],
  ])('%s', async (_, forbidden, banned, best, searchmoves) => {
    const { search, calls } = engine(['a', 'b', 'c', 'd']);
    const answer = await guardedSearch(search, game(forbidden), { depth: 3 }, banned);
    expect(answer?.bestmove).toBe(best);
    expect(calls.map((c) => c.searchmoves)).toEqual(searchmoves);
  });

  it('takes a Jieqi game\'s first result, and drops a result once the position changed', async () => {
    const { search } = engine(['a']);
    expect((await guardedSearch(search, game({ a: ['a'] }, { jieqi: true }), {}))?.bestmove).toBe('a');
    expect(await guardedSearch(search, game({}, { unchanged: () => false }), {})).toBeNull();
  });

  it('logs the forbidden moves with their code', async () => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    await guardedSearch(engine(['a', 'b', 'c']).search, game({ a: ['a', 'b'] }), {});
    expect(info).toHaveBeenCalledWith('[Engine]', '棋规禁手 a、b（PERPETUAL_CHECK），重搜');
    info.mockRestore();
  });
});
