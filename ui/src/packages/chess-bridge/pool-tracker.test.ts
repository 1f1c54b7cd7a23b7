import { describe, expect, it } from 'vitest';
import { parsePool, readFen } from '../chess-shared';
import { PoolTracker } from './pool-tracker';

describe('pool tracker', () => {
  it.each<[string, Record<string, number>[], string]>([
    ['a new piece counts once while it stays', [{ R: 1 }, { R: 1 }], 'R1'],
    ['a second piece of the kind counts too', [{ R: 1 }, { R: 2 }], ''],
    ['a piece gone once and back is the same piece', [{ C: 1 }, {}, { C: 1 }], 'C1'],
    ['a piece gone twice in a row and back is a new one', [{ C: 1 }, {}, {}, { C: 1 }], ''],
  ])('%s', (_, observations, redLeft) => {
    const tracker = new PoolTracker();
    for (const counts of observations) tracker.observe(counts);
    const kinds = Object.keys(observations[0]);
    const left = Object.fromEntries(kinds.map((k) => [k, 2 - tracker.counters[k].revealed]));
    expect(Object.entries(left).filter(([, n]) => n > 0).map(([k, n]) => k + n).join('')).toBe(redLeft);
  });

  it('gives the full pool less the revealed pieces, fitted to the hidden pieces on the board', () => {
    const tracker = new PoolTracker();
    const { board } = readFen('xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/RXXXKXXXX w');
    expect(tracker.estimate(board)).toBe('R2A2C2P4N2B2r2a2c2p5n2b2');
    tracker.observeBoard(board);
    expect(tracker.estimate(board)).toBe('R1A2C2P5N2B2r2a2c2p5n2b2');
  });

  it('never estimates more of a kind than the full set, even from counts of an earlier game', () => {
    const tracker = new PoolTracker();
    tracker.observe({ R: 2, C: 2, N: 1 });
    const { board } = readFen('xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w');
    expect(parsePool(tracker.estimate(board))).not.toBeNull();
    expect(tracker.estimate(board)).toMatch(/^R2A2C2P5N2B2/);
  });
});
