import { describe, expect, it } from 'vitest';
import { START_FEN } from './board';
import { createWorkerCore, type WorkerMessage } from './worker-core';

const search = (searchId: number, limits: object, moves: string[] = []) => ({
  type: 'search' as const,
  searchId,
  fen: START_FEN,
  moves,
  options: { limits, uci: { Hash: '256' } },
});

describe('engine worker', () => {
  it('answers a search with an info per iteration, then its result, under its searchId', async () => {
    const posted: WorkerMessage[] = [];
    const core = createWorkerCore((m) => posted.push(m));
    await core.handle(search(4, { depth: 2 }, ['h2e2']));
    expect(posted.map((m) => [m.type, m.searchId])).toEqual([
      ['info', 4],
      ['info', 4],
      ['result', 4],
    ]);
    expect(posted[2]).toMatchObject({ result: { depth: 2, aborted: false } });
    expect(core.engine.table.size).toBe(1 << 20);
  });

  it('answers only the newest search; a stop ends the running one', async () => {
    const posted: WorkerMessage[] = [];
    const core = createWorkerCore((m) => posted.push(m));
    const first = core.handle(search(1, { depth: 64, timeMs: 60000 }));
    const second = core.handle(search(2, { depth: 64, timeMs: 60000 }));
    await new Promise((r) => setTimeout(r, 30));
    await core.handle({ type: 'stop' });
    await Promise.all([first, second]);
    expect(posted.filter((m) => m.searchId === 1)).toEqual([]);
    expect(posted.at(-1)).toMatchObject({ type: 'result', searchId: 2, result: { aborted: true } });
  });

  it('reports a bad position as an error, and warms up without answering', async () => {
    const posted: WorkerMessage[] = [];
    const core = createWorkerCore((m) => posted.push(m));
    await core.handle({ ...search(3, { depth: 1 }), fen: '9/9 w' });
    await core.handle({ type: 'warmup' });
    expect(posted).toEqual([{ type: 'error', searchId: 3, message: 'invalid fen: expected 10 ranks, found 2' }]);
  });
});
