import { describe, expect, it } from 'vitest';
import { buildLines, upsertDetail } from './analysis-lines';
import { parseInfo, type InfoRecord } from './responses';

const records = (...lines: string[]) => lines.map(parseInfo).reduce<InfoRecord[]>(upsertDetail, []);
const order = (...lines: string[]) => buildLines(records(...lines)).map((l) => [l.move, l.mate ?? l.score]);

describe('analysis lines', () => {
  it('replaces a record of the same depth and pv in place', () => {
    const details = records('info depth 3 score cp 5 pv a0a1', 'info depth 3 score cp 9 pv b0c2', 'info depth 3 score cp 7 pv a0a1');
    expect(details.map((d) => [d.pv, d.score?.cp])).toEqual([['a0a1', 7], ['b0c2', 9]]);
  });

  it.each([
    ['centipawns, highest first', ['info depth 2 score cp 10 pv a', 'info depth 2 score cp 30 pv b', 'info depth 2 score -5 pv c'],
      [['b', 30], ['a', 10], ['c', -5]]],
    ['winning mates shortest first, before centipawns', ['info depth 2 score cp 900 pv a', 'info depth 2 score mate 5 pv b', 'info depth 2 score mate 2 pv c'],
      [['c', 2], ['b', 5], ['a', 900]]],
    ['losing mates after every centipawn line, longest first', ['info depth 2 score mate -2 pv a', 'info depth 2 score cp -800 pv b', 'info depth 2 score mate -6 pv c', 'info depth 2 score mate 3 pv d'],
      [['d', 3], ['b', -800], ['c', -6], ['a', -2]]],
    ['depth 0 and records without pv left out', ['info depth 0 score cp 5 pv a', 'info depth 3 score cp 5', 'info score cp 5 pv b'], []],
  ])('sorts %s', (_, lines, expected) => {
    expect(order(...lines)).toEqual(expected);
  });

  it.each([
    ['a mate over centipawns', ['info depth 9 score cp 50 pv a x', 'info depth 4 score mate -3 pv a y'], -3],
    ['the shorter winning mate', ['info depth 5 score mate 4 pv a x', 'info depth 6 score mate 2 pv a y'], 2],
    ['the longer losing mate', ['info depth 5 score mate -2 pv a x', 'info depth 6 score mate -7 pv a y'], -7],
    ['a winning mate over a losing one', ['info depth 5 score mate -1 pv a x', 'info depth 6 score mate 9 pv a y'], 9],
    ['the higher centipawns, missing as 0', ['info depth 5 pv a x', 'info depth 6 score cp -3 pv a y', 'info depth 7 score cp 2 pv a z'], 2],
  ])('keeps %s for one first move', (_, lines, kept) => {
    const [line] = buildLines(records(...lines));
    expect(line.mate ?? line.score).toBe(kept);
    expect(buildLines(records(...lines))).toHaveLength(1);
  });
});
