import { describe, expect, it } from 'vitest';
import { httpDouble } from '../../tests/doubles/http';
import { CloudLibraryService } from './cloud-library';

const START = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';

describe('cloud library service', () => {
  it('asks queryall with the defaults and removes NULs from the answer', async () => {
    const net = httpDouble({ 'GET /chessdb.php': () => ({ data: 'move:h2e2,score:1,rank:2,note:! (1-2)|move:b0c2,score:??\0' }) });
    const moves = await new CloudLibraryService('https://db.test', net.adapter).queryAll(START);
    expect(net.seen[0].params).toEqual({ action: 'queryall', board: START, ban: '', showall: 0, egtbmetric: 'dtm', learn: 1 });
    expect(net.seen[0].timeout).toBe(5000);
    expect(moves.map((m) => [m.notation, m.score, m.enable, m.rank, m.note, m.sortNum]))
      .toEqual([['h2e2', 1, 1, 2, '! (1-2)', 1], ['b0c2', 0, 0, undefined, undefined, 2]]);
  });

  it('passes its options and time-out on', async () => {
    const net = httpDouble({ 'GET /chessdb.php': () => ({ data: 'move:h2e2,score:1' }) });
    await new CloudLibraryService('https://db.test', net.adapter).queryAll(START, { ban: 'h2e2', showall: 1, egtbmetric: 'dtc', timeout: 1500 });
    expect(net.seen[0].params).toMatchObject({ ban: 'h2e2', showall: 1, egtbmetric: 'dtc' });
    expect(net.seen[0].timeout).toBe(1500);
  });
});
