import { describe, expect, it } from 'vitest';
import { parseGo, searchLimits, timeBudget } from './limits';

describe('go limits', () => {
  it.each([
    ['go wtime 60000 movestogo 30', true, 2000],
    ['go wtime 120', true, 50],
    ['go wtime 100000 movestogo 1', true, 99900],
    ['go btime 10000 binc 1000', false, 1133],
    ['go wtime 10000 binc 1000', false, null],
    ['go movetime 0', true, 1],
    ['go movetime 700 wtime 5', true, 700],
    ['go depth 5', true, null],
  ])('%s (red to move: %s) gives a budget of %s ms', (line, red, ms) => {
    expect(timeBudget(parseGo(line), red)).toBe(ms);
  });

  it.each([
    ['go', { depth: 15, timeMs: 1000, nodes: Infinity, mate: 0 }],
    ['go infinite', { depth: 64, timeMs: Infinity }],
    ['go depth 99', { depth: 64, timeMs: Infinity }],
    ['go depth 0 movetime 300', { depth: 1, timeMs: 300 }],
    ['go nodes 0', { nodes: 1, timeMs: 1000 }],
    ['go mate 40', { mate: 32, timeMs: 1000 }],
    ['go mate 3 wtime 60000', { mate: 3, timeMs: 2000 }],
    ['go mate 0', { mate: 0 }],
  ])('%s searches with %o', (line, expected) => {
    expect(searchLimits(parseGo(line), true)).toMatchObject(expected);
  });

  it('reads searchmoves up to the next keyword', () => {
    expect(parseGo('go searchmoves h2e2 b0c2 ponder depth 3')).toEqual({
      searchMoves: ['h2e2', 'b0c2'],
      ponder: true,
      infinite: false,
      numbers: { depth: 3 },
    });
  });
});
