import { afterEach, describe, expect, it, vi } from 'vitest';
import { Board } from './board';
import { parseMove } from './geometry';
import { BuiltinUciEngine } from './uci';
import { createWorkerCore, type PageMessage, type WorkerMessage } from './worker-core';
import type { WorkerLike } from './worker-runner';

/** A worker run in this thread: messages cross on later turns of the event loop, as they would. */
class InThreadWorker implements WorkerLike {
  onmessage: ((e: { data: WorkerMessage }) => void) | null = null;
  onerror: ((e: unknown) => void) | null = null;
  terminated = false;
  core = createWorkerCore((data) => setTimeout(() => !this.terminated && this.onmessage?.({ data }), 0));
  postMessage(message: PageMessage) {
    setTimeout(() => !this.terminated && void this.core.handle(message), 0);
  }
  terminate() {
    this.terminated = true;
  }
}

/** A worker that takes every message and never answers. */
class SilentWorker implements WorkerLike {
  onmessage: ((e: { data: WorkerMessage }) => void) | null = null;
  onerror: ((e: unknown) => void) | null = null;
  received: PageMessage[] = [];
  terminated = false;
  postMessage(message: PageMessage) {
    this.received.push(message);
  }
  terminate() {
    this.terminated = true;
  }
}

function start(createWorker: (() => WorkerLike) | null = null) {
  const lines: string[] = [];
  const engine = new BuiltinUciEngine((line) => lines.push(line), { createWorker });
  const bestmove = async () => {
    await vi.waitFor(() => expect(lines.some((l) => l.startsWith('bestmove'))).toBe(true), { timeout: 5000 });
    return lines.find((l) => l.startsWith('bestmove'))!;
  };
  return { engine, lines, bestmove };
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('UCI face', () => {
  it('answers uci, isready and a search, and holds a ponder result until ponderhit', async () => {
    const { engine, lines, bestmove } = start();
    engine.send('uci');
    engine.send('isready');
    expect(lines.splice(0)).toEqual([
      'id name Tolvane引擎',
      'id author tolvane-chess',
      'option name Hash type spin default 16 min 1 max 1024',
      'option name Threads type spin default 1 min 1 max 1',
      'option name Ponder type check default false',
      'option name MultiPV type spin default 1 min 1 max 1',
      'option name Clear Hash type button',
      'uciok',
      'readyok',
    ]);
    engine.send('position startpos moves h2e2 h9g7');
    engine.send('go depth 3');
    expect(await bestmove()).toMatch(/^bestmove [a-i]\d[a-i]\d ponder [a-i]\d[a-i]\d$/);
    const infos = lines.filter((l) => l.startsWith('info'));
    expect(infos.map((l) => /^info depth (\d+) seldepth \1 multipv 1 score cp -?\d+ nodes \d+ nps \d+ tbhits 0 time \d+ pv /.test(l))).toEqual([
      true,
      true,
      true,
      true,
    ]);
    expect(infos[3].replace(/ nps \d+| time \d+/g, '')).toBe(infos[2].replace(/ nps \d+| time \d+/g, ''));

    lines.length = 0;
    engine.send('go ponder depth 2');
    await vi.waitFor(() => expect(lines.filter((l) => l.startsWith('info depth 2')).length).toBe(1));
    await new Promise((r) => setTimeout(r, 20));
    expect(lines.some((l) => l.startsWith('bestmove'))).toBe(false);
    engine.send('ponderhit');
    expect(lines.at(-1)).toMatch(/^bestmove /);
    engine.send('stop');
    expect(lines.filter((l) => l.startsWith('bestmove')).length).toBe(1);
  });

  it.each([
    ['go before any position', ['go depth 2'], ['bestmove 0000']],
    ['an invalid FEN', ['position fen 9/9 w', 'go depth 1'], ['info string invalid fen: expected 10 ranks, found 2', 'bestmove 0000']],
    ['debug and unknown input', ['debug on', 'register later', 'xyzzy'], []],
  ])('answers %s', (_, input, output) => {
    const { engine, lines } = start();
    input.forEach((l) => engine.send(l));
    expect(lines).toEqual(output);
  });

  it('keeps the previous position on a bad FEN and drops an illegal move with the rest', async () => {
    const { engine, lines, bestmove } = start();
    engine.send('position fen 4k4/R8/1R7/9/9/9/9/9/9/3K5 w - - 0 1');
    engine.send('position fen rnbakabnr/9 w');
    engine.send('position startpos moves h2e2 h2e2 b9c7');
    expect(lines.splice(0)).toEqual(['info string invalid fen: expected 10 ranks, found 2', 'info string illegal move h2e2']);
    engine.send('go depth 1 searchmoves h9g7 h0g2');
    expect(await bestmove()).toMatch(/^bestmove h9g7/);
  });

  it('takes a position with an empty move list', async () => {
    const { engine, bestmove } = start();
    engine.send('position startpos moves');
    engine.send('go depth 1 searchmoves h2e2');
    expect(await bestmove()).toMatch(/^bestmove h2e2/);
  });

  it('reports a mate search for at most 32 moves with its mate distance and a mating line', async () => {
    const { engine, lines, bestmove } = start();
    const fen = '4k4/4a4/4b4/9/9/9/9/9/1R7/3K1R3 w - - 0 1';
    engine.send(`position fen ${fen}`);
    engine.send('go mate 40');
    const [, move, reply] = /^bestmove (\S+) ponder (\S+)$/.exec(await bestmove())!;
    const final = /^info depth (\d+) seldepth \1 multipv 1 score mate (\d+) nodes \d+ nps \d+ tbhits 0 time \d+ pv (.*)$/.exec(lines.at(-2)!)!;
    const [depth, mate, pv] = [Number(final[1]), Number(final[2]), final[3].split(' ')];
    expect([depth, pv.length, pv[0], pv[1]]).toEqual([2 * mate - 1, 2 * mate - 1, move, reply]);
    expect(mate).toBeLessThanOrEqual(32);
    // The mate search's iterations are listed before the final line.
    expect(lines.slice(0, -2).every((l) => /^info depth \d+ score (cp -?\d+|mate \d+) nodes \d+ time \d+$/.test(l))).toBe(true);
    expect(lines.length).toBeGreaterThan(2);
    const board = new Board(fen);
    for (const m of pv) expect(board.play(parseMove(m))).toBe(true);
    expect(board.legalMoves()).toEqual([]);
  });

  it('answers a position without moves with bestmove 0000 and a lost score', async () => {
    const { engine, lines, bestmove } = start();
    engine.send('position fen 4k4/R8/9/9/9/9/9/5R3/9/3K5 b - - 0 1');
    engine.send('go depth 4');
    expect(await bestmove()).toBe('bestmove 0000');
    expect(lines[0]).toMatch(/^info depth 1 seldepth 1 multipv 1 score mate -0 nodes 1 /);
  });

  it('sizes the page table from Hash and empties it on Clear Hash and ucinewgame', async () => {
    const { engine } = start();
    const sizes: number[] = [];
    for (const value of ['256', '1', 'none']) {
      engine.send(`setoption name Hash value ${value}`);
      sizes.push(engine.pageTableSize);
    }
    expect(sizes).toEqual([1 << 22, 1 << 16, 1 << 20]);
    const clear = vi.spyOn(engine.page.table, 'clear');
    engine.send('setoption name clear hash');
    engine.send('ucinewgame');
    expect(clear).toHaveBeenCalledTimes(2);
    engine.send('setoption name Ponder value true');
    expect(engine.options).toEqual({ Hash: 'none', Threads: '1', OwnBook: 'false', Ponder: 'true', MultiPV: '1' });
  });

  it('ignores a search cancelled by a newer position, and all input after quit', async () => {
    const { engine, lines, bestmove } = start();
    engine.send('position startpos');
    engine.send('go depth 3');
    engine.send('position startpos moves h2e2');
    engine.send('go depth 1');
    await bestmove();
    await new Promise((r) => setTimeout(r, 50));
    expect(lines.filter((l) => l.startsWith('bestmove')).length).toBe(1);
    expect(lines.filter((l) => l.startsWith('info depth')).every((l) => l.startsWith('info depth 1 '))).toBe(true);
    engine.send('quit');
    engine.send('isready');
    expect(lines.at(-1)).toMatch(/^bestmove/);
  });
});

describe('searching in a worker', () => {
  it('searches in the worker, whose table keeps 2^20 entries whatever Hash says', async () => {
    let worker: InThreadWorker | undefined;
    const { engine, bestmove } = start(() => (worker = new InThreadWorker()));
    engine.send('setoption name Hash value 256');
    engine.send('position startpos');
    engine.send('go depth 2');
    expect(await bestmove()).toMatch(/^bestmove /);
    expect(worker!.core.engine.table.size).toBe(1 << 20);
    expect(engine.pageTableSize).toBe(1 << 22);
  });

  it('settles a stop to a silent worker after 250 ms with one bestmove and starts a new worker next time', async () => {
    vi.useFakeTimers();
    const workers: SilentWorker[] = [];
    const { engine, lines } = start(() => {
      workers.push(new SilentWorker());
      return workers.at(-1)!;
    });
    engine.send('position startpos');
    engine.send('go infinite');
    await vi.advanceTimersByTimeAsync(1);
    expect(workers[0].received).toMatchObject([{ type: 'warmup' }, { type: 'search', searchId: 1, fen: expect.any(String), moves: [] }]);
    engine.send('stop');
    engine.send('stop');
    await vi.advanceTimersByTimeAsync(249);
    expect(lines).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(lines).toEqual(['info depth 0 seldepth 0 multipv 1 score cp 0 nodes 0 nps 0 tbhits 0 time 0', 'bestmove 0000']);
    expect(workers[0].terminated).toBe(true);
    expect(workers[0].received.map((m) => m.type)).toEqual(['warmup', 'search', 'stop', 'stop']);
    engine.send('go depth 1');
    await vi.advanceTimersByTimeAsync(1);
    expect(workers.length).toBe(2);
    expect(workers[1].received).toMatchObject([{ type: 'warmup' }, { type: 'search', searchId: 2 }]);
  });

  it('ignores messages of an older search', async () => {
    vi.useFakeTimers();
    const worker = new SilentWorker();
    const { engine, lines } = start(() => worker);
    engine.send('position startpos');
    engine.send('go infinite');
    await vi.advanceTimersByTimeAsync(1);
    engine.send('go infinite');
    await vi.advanceTimersByTimeAsync(1);
    const result = { bestMove: 'h2e2', score: 1, depth: 1, pv: ['h2e2'], nodes: 5, ms: 1, aborted: false };
    worker.onmessage!({ data: { type: 'result', searchId: 1, result } });
    expect(lines).toEqual([]);
    worker.onmessage!({ data: { type: 'result', searchId: 2, result: { ...result, bestMove: 'b2e2', pv: ['b2e2'] } } });
    await vi.advanceTimersByTimeAsync(1);
    expect(lines.at(-1)).toBe('bestmove b2e2');
  });

  it.each([
    ['cannot be created', 'create', '内置引擎 Worker 不可用，退回主线程搜索:'],
    ['fails to start', 'start', '内置引擎 Worker 启动失败，退回主线程搜索'],
  ])('searches in the page when the worker %s', async (_, fault, warning) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { engine, bestmove } = start(() => {
      if (fault === 'create') throw new Error('no workers here');
      const worker = new SilentWorker();
      setTimeout(() => worker.onerror?.(new Error('script failed')), 0);
      return worker;
    });
    engine.send('position startpos');
    engine.send('go depth 2');
    expect(await bestmove()).toMatch(/^bestmove [a-i]\d/);
    expect(warn.mock.calls[0][0]).toBe(warning);
  });

  it('reports a worker that dies during a search as an engine error with the last move', async () => {
    vi.useFakeTimers();
    const worker = new SilentWorker();
    const { engine, lines } = start(() => worker);
    engine.send('position startpos');
    engine.send('go infinite');
    await vi.advanceTimersByTimeAsync(1);
    const info = { depth: 1, score: 5, nodes: 40, ms: 1, bestMove: 'h2e2', pv: ['h2e2'] };
    worker.onmessage!({ data: { type: 'info', searchId: 1, info } });
    worker.onerror!(new Error('out of memory'));
    await vi.advanceTimersByTimeAsync(1);
    expect(lines.slice(1)).toEqual(['info string JS engine error: JS engine worker 异常退出', 'bestmove h2e2']);
    expect(worker.terminated).toBe(true);
  });
});
