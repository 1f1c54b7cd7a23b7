import { afterEach, describe, expect, it, vi } from 'vitest';
import { Analyzer, type AnalyzerEngine, type AnalyzerGame, type EngineResult } from './analyzer';
import { buildOptions, materialFactor, timeFactor, type AnalysisConfig } from './analyzer-options';
import { pickBookMove, type BookEntry } from './book-pick';
import { DiagnosticsRing } from './diagnostics';
import type { EngineService } from '../chess-engine';

// The interface's engine service is what the analyzer drives.
const serviceFits: EngineService extends AnalyzerEngine ? true : never = true;

const CONFIG: AnalysisConfig = {
  searchFlags: 1, searchDepth: 12, searchTime: 1000, ponderEnabled: false, moveSelectionStrategy: 'bestScore', maxBookRound: 50, cloudTimeout: 5000,
};

function engine(answer: (fen: string, searchmoves?: string[]) => Partial<EngineResult> = () => ({})) {
  const searches: { fen: string; options: { depth?: number; movetime?: number; searchmoves?: string[] } }[] = [];
  const fake: AnalyzerEngine & { searches: typeof searches; idle: boolean } = {
    searches,
    idle: true,
    isSearching: false,
    get isIdle() {
      return this.idle;
    },
    isPondering: false,
    search: vi.fn(async (fen, options) => {
      searches.push({ fen, options });
      return { bestmove: options.searchmoves?.[0] ?? 'h2e2', ponder: 'h9g7', score: { cp: 20 }, depth: 12, time: 5, ...answer(fen, options.searchmoves) };
    }),
    stop: vi.fn(async () => {}),
    startPonder: vi.fn(async () => {}),
    stopPonder: vi.fn(async () => {}),
    clearAnalysisData: vi.fn(),
  };
  return fake;
}

const book = (entries: BookEntry[] | (() => Promise<BookEntry[]>)) => ({
  queryAll: vi.fn(async () => (typeof entries === 'function' ? entries() : entries)),
});

function game(fields: Partial<AnalyzerGame> = {}): AnalyzerGame {
  return {
    fen: 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1', ply: 0, legalMoves: ['h2e2', 'b0c2', 'h0g2', 'b2e2'],
    jieqi: false, myTurn: true, over: false, autoPlay: true, forbidden: () => null, notation: (m) => `N(${m})`,
    after: () => 'after w', moves: [], setMoveScore: vi.fn(), ...fields,
  };
}

function analyzer(parts: Partial<ConstructorParameters<typeof Analyzer>[0]> = {}, config: AnalysisConfig | null = CONFIG) {
  const emitted: any[] = [];
  const ring = new DiagnosticsRing({ storage: null, print: () => {}, now: () => 0 });
  const made = new Analyzer({ engineService: engine(), config: () => config, emit: (_e, r) => emitted.push(r), random: () => 0.99, diagnostics: ring, ...parts });
  made.onStart();
  return { analyzer: made, emitted, ring };
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('analysis options', () => {
  it.each([
    [null, 1], [299, 1], [-300, 0.6], [29999, 0.6], [-30000, 0.5],
  ])('time factor for last score %s is %s', (score, factor) => {
    expect(timeFactor(score)).toBe(factor);
  });

  it.each([
    ['rnbakabnr/9/1c5c1/9/9/9/9/1C5C1/9/RNBAKABNR', 1],
    ['3k5/9/9/9/9/9/9/9/4X4/3KR1r2', 0.7],
    ['3k5/9/9/9/9/9/9/9/9/3K1R3', 0.5],
  ])('material factor of %s is %s', (board, factor) => {
    expect(materialFactor(`${board} w - - 0 1`)).toBe(factor);
  });

  const FULL = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
  const BARE = '3k5/9/9/9/9/9/9/9/9/3K1R3 w - - 0 1';
  it.each([
    ['depth', { searchFlags: 1 }, null, FULL, { depth: 12 }],
    ['time', { searchFlags: 2 }, null, FULL, { movetime: 1000 }],
    ['automatic time, ahead, full board', { searchFlags: 6 }, 400, FULL, { movetime: 600 }],
    ['automatic time, mate, bare board, at least 100', { searchFlags: 6, searchTime: 300 }, 30000, BARE, { movetime: 100 }],
    ['automatic time, even, bare board', { searchFlags: 6 }, 0, BARE, { movetime: 500 }],
    ['neither limit', { searchFlags: 4 }, null, FULL, { depth: 18 }],
  ])('%s', (_, config, lastScore, fen, limits) => {
    const options = buildOptions({ ...CONFIG, ...config }, { ply: 3, legalMoves: ['a0a1'], fen }, lastScore, []);
    expect({ depth: options.depth, movetime: options.movetime }).toEqual({ depth: undefined, movetime: undefined, ...limits });
  });

  it('leaves excluded moves out of searchmoves, unless none would remain', () => {
    const g = { ply: 0, legalMoves: ['a0a1x', 'b0b1', 'c0c1'], fen: 'x w' };
    expect(buildOptions(CONFIG, g, null, ['a0a1', 'c0c1']).searchmoves).toEqual(['b0b1']);
    expect(buildOptions(CONFIG, g, null, ['a0a1', 'b0b1', 'c0c1']).searchmoves).toBeUndefined();
  });
});

describe('book move choice', () => {
  const entries: BookEntry[] = [{ notation: 'a', score: 5 }, { notation: 'b', score: 9 }, { notation: 'c', score: 9 }, { notation: 'd', score: 1 }, { notation: 'x', score: 99, enable: 0 }];
  it.each([
    ['bestScore keeps the book order among equals', entries, 'bestScore', 0.99, 'b'],
    ['randomTop among the best 3', entries, 'randomTop', 0.99, 'a'],
    ['randomTop with 2 moves', entries.slice(0, 2), 'randomTop', 0.99, 'a'],
    ['randomTop with 1 move', entries.slice(0, 1), 'randomTop', 0.99, 'a'],
    ['random over all usable', entries, 'random', 0.5, 'c'],
    ['nothing when only disabled or illegal entries', [{ notation: 'x', score: 1, enable: 0 }, { notation: 'zz', score: 3 }], 'bestScore', 0, null],
  ])('%s', (_, list, strategy, draw, move) => {
    expect(pickBookMove(list, ['a', 'b', 'c', 'd', 'x'], strategy, () => draw)?.notation ?? null).toBe(move);
  });
});

describe('Analyzer', () => {
  it('needs an engine service', () => {
    expect(serviceFits).toBe(true);
    expect(() => new Analyzer({ engineService: null as never, config: () => CONFIG, emit: () => {} })).toThrow('engineService 不能为空');
  });

  it.each([
    [50, 100, true], [50, 101, false], [0, 0, true], [0, 1, false], [null, 500, true],
  ])('with maxBookRound %s asks the book at ply %s: %s', async (maxBookRound, ply, asked) => {
    const local = book([{ notation: 'b0c2', score: 3 }]);
    const { analyzer: a } = analyzer({ localLibraryService: local });
    const answer = await a.analyze(game().fen, { ply, maxBookRound, legalMoves: game().legalMoves, depth: 8 });
    expect(local.queryAll).toHaveBeenCalledTimes(asked ? 1 : 0);
    expect(answer.source).toBe(asked ? 'library' : 'engine');
  });

  it('without book services (Jieqi) only the engine is asked', async () => {
    const e = engine();
    const { analyzer: a } = analyzer({ engineService: e });
    const answer = await a.analyze('F w', { ply: 0, maxBookRound: 50, depth: 8 });
    expect(answer).toMatchObject({ source: 'engine', bestmove: 'h2e2', ponder: 'h9g7' });
  });

  it('falls to the cloud book then the engine when entries are disabled or not allowed', async () => {
    const local = book([{ notation: 'h2e2', enable: 0, score: 9 }]);
    const cloud = book([{ notation: 'z9z8', score: 9 }]);
    const e = engine();
    const { analyzer: a } = analyzer({ localLibraryService: local, cloudLibraryService: cloud, engineService: e });
    const answer = await a.analyze('F w', { ply: 0, maxBookRound: 50, legalMoves: ['h2e2'], cloudTimeout: 1234 });
    expect(cloud.queryAll).toHaveBeenCalledWith('F w', { timeout: 1234 });
    expect(answer.source).toBe('engine');
  });

  it('retries a failed book query once after 200 ms', async () => {
    vi.useFakeTimers();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    let calls = 0;
    const local = { queryAll: vi.fn(async () => (++calls === 1 ? Promise.reject(new Error('busy')) : [{ notation: 'h2e2', score: 1, mirrored: true }])) };
    const { analyzer: a } = analyzer({ localLibraryService: local });
    const answer = a.analyze('F w', { ply: 0, maxBookRound: 50, legalMoves: ['h2e2'] });
    await vi.advanceTimersByTimeAsync(199);
    expect(local.queryAll).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect((await answer).details).toEqual({ libraryInfo: { moveCount: 1, source: 'local', mirrored: true } });
  });

  it('caches engine answers and shares an identical search', async () => {
    const e = engine((fen) => (fen === 'M w' ? { score: { mate: 3 } } : {}));
    const { analyzer: a } = analyzer({ engineService: e });
    const [one, two] = await Promise.all([a.analyze('F w', { ply: 2, depth: 8 }), a.analyze('F w', { ply: 2, depth: 8 })]);
    expect(one).toBe(two);
    await a.analyze('F w', { ply: 2, depth: 8 });
    await a.analyze('M w', { ply: 2, depth: 8 });
    await a.analyze('M w', { ply: 2, movetime: 300 });
    await a.analyze('F w', { ply: 2, depth: 8, searchmoves: ['b0c2'] });
    expect(e.searches.map((s) => s.fen)).toEqual(['F w', 'M w', 'F w']);
  });

  it('empties the cache on a new game and on stop, and says so each time', async () => {
    const e = engine();
    const cleared = vi.fn();
    const { analyzer: a } = analyzer({ engineService: e, onCacheCleared: cleared });
    await a.analyze('F w', { ply: 2, depth: 8 });
    await a.onSync(game({ fen: 'G w' }), 'move');
    expect(cleared).not.toHaveBeenCalled();
    await a.onSync(game({ fen: 'G w' }), 'newGame');
    await a.analyze('F w', { ply: 2, depth: 8 });
    expect(e.searches.filter((s) => s.fen === 'F w')).toHaveLength(2);
    await a.onStop();
    expect(cleared).toHaveBeenCalledTimes(2);
  });

  it('replaces a forbidden recommendation up to three times and keeps the moves out until the next position', async () => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    const e = engine();
    const { analyzer: a, emitted } = analyzer({ engineService: e });
    const g = game({ forbidden: (move) => (move === 'b2e2' ? null : { code: 'PERPETUAL_CHECK', forbiddenMoves: [move], warning: true }) });
    await a.onSync(g, 'move');
    expect(e.searches.map((s) => s.options.searchmoves)).toEqual([undefined, ['b0c2', 'h0g2', 'b2e2'], ['h0g2', 'b2e2'], ['b2e2']]);
    expect(emitted.at(-1)).toMatchObject({ bestmove: 'b2e2', normalizedScore: 20 });
    expect(info.mock.calls.map((c) => c.join(' '))).toContain('[Bridge] 规避长将（N(h2e2)），自动变招');
    await a.onSync({ ...g, fen: 'G w', forbidden: () => null }, 'move');
    expect(e.searches.at(-1)).toMatchObject({ fen: 'G w', options: { searchmoves: undefined } });
  });

  it('stops avoiding after three rounds, and ignores a Jieqi rule answer without a warning', async () => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    const always = (move: string) => ({ code: 'X', forbiddenMoves: [move], warning: true });
    const { analyzer: a, emitted } = analyzer({ engineService: engine(() => ({ bestmove: 'h2e2' })) });
    await a.onSync(game({ forbidden: always }), 'move');
    expect(info.mock.calls.map((c) => c.join(' '))).toContain('[Bridge] 长打规避达到轮数上限，按当前推荐继续');
    expect(emitted.at(-1).bestmove).toBe('h2e2');
    await a.onSync(game({ jieqi: true, fen: 'J w', forbidden: (m) => ({ code: 'X', forbiddenMoves: [m] }) }), 'move');
    expect(info.mock.calls.map((c) => c.join(' '))).toContain('[Bridge] [Rules] 候选着法本地校验失败，不按长打规避: h2e2');
  });

  it('searches at depth 10 on the opponent\'s turn even with a time-only scheme', async () => {
    const e = engine();
    const { analyzer: a } = analyzer({ engineService: e }, { ...CONFIG, searchFlags: 2 });
    await a.onSync(game({ myTurn: false }), 'move');
    expect(e.searches[0].options).toEqual({ depth: 10, movetime: undefined, searchmoves: undefined });
  });

  it('drops the result of an outdated token', async () => {
    let release!: () => void;
    const e = engine();
    e.search = vi.fn(async (fen: string) => {
      if (fen === 'A w') await new Promise<void>((r) => (release = r));
      return { bestmove: fen === 'A w' ? 'a0a1' : 'b0b1', ponder: null, score: { cp: 1 }, depth: 5, time: 1 };
    });
    const { analyzer: a, emitted } = analyzer({ engineService: e });
    const first = a.onSync(game({ fen: 'A w' }), 'move');
    await a.onSync(game({ fen: 'B w' }), 'move');
    release();
    await first;
    expect(emitted.map((r) => r.bestmove)).toEqual(['b0b1']);
  });

  it('logs a mirrored book hit and ponders on the move after the best one', async () => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    const e = engine();
    const { analyzer: a } = analyzer({ engineService: e, localLibraryService: book([{ notation: 'b0c2', score: 4, mirrored: true }]) }, { ...CONFIG, ponderEnabled: true });
    await a.onSync(game(), 'newGame');
    expect(info.mock.calls.map((c) => c.join(' '))).toContain('[Bridge] 开局推荐（先手互换） N(b0c2)');
    await a.onSync(game({ ply: 200, fen: 'P w' }), 'move');
    expect(e.startPonder).toHaveBeenCalledWith('after w', 'h9g7', {});
  });

  it('emits an empty recommendation when the game is over or the engine fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const e = engine();
    e.search = vi.fn(async () => Promise.reject(new Error('dead')));
    const { analyzer: a, emitted } = analyzer({ engineService: e });
    await a.onSync(game({ over: true, fen: 'O w' }), 'move');
    await a.onSync(game({ fen: 'E w' }), 'move');
    expect(emitted).toEqual([{ bestmove: null, fen: 'O w' }, { bestmove: null, fen: 'E w' }]);
  });

  // The search takes 7 ms on the analyzer's clock and answers `answer` over its usual answer.
  type Scripted = ReturnType<typeof engine> & { answer: Partial<EngineResult> | Error };
  it.each<[string, (e: Scripted) => void, (a: Analyzer) => Promise<unknown>, [string, unknown][]]>([
    ['a recommendation', () => {}, (a) => a.onSync(game({ fen: 'F w' }), 'move'),
      [['出招：h2e2', { source: 'engine', score: 20, depth: 12, elapsed: 7, fen: 'F w' }]]],
    ['a search cut short by the next position', (e) => Object.assign(e, { isSearching: true }), (a) => a.onSync(game({ fen: 'F w' }), 'move'),
      [['打断在途搜索（新分析接管）', undefined], ['出招：h2e2', { source: 'engine', score: 20, depth: 12, elapsed: 7, fen: 'F w' }]]],
    ['the current position afresh', () => {}, (a) => a.analyzeCurrent(game({ fen: 'C w' })),
      [['补分析当前局面', { fen: 'C w' }], ['出招：h2e2', { source: 'engine', score: 20, depth: 12, elapsed: 7, fen: 'C w' }]]],
    ['no move to play', (e) => (e.answer = { bestmove: null, score: null, depth: null }), (a) => a.onSync(game({ fen: 'N w' }), 'move'),
      [['无有效着法，不广播推荐', { fen: 'N w' }]]],
    ['a failing engine', (e) => (e.answer = new Error('dead')), (a) => a.onSync(game({ fen: 'E w' }), 'move'),
      [['分析失败', { fen: 'E w', error: 'dead' }]]],
  ])('writes %s into the diagnostics ring', async (_name, arrange, act, wanted) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let clock = 100;
    const e: Scripted = Object.assign(engine(), { answer: {} });
    e.search = vi.fn(async () => {
      clock += 7;
      if (e.answer instanceof Error) throw e.answer;
      return { bestmove: 'h2e2', ponder: null, score: { cp: 20 }, depth: 12, time: 7, ...e.answer };
    });
    arrange(e);
    const { analyzer: a, ring } = analyzer({ engineService: e, now: () => clock });
    await act(a);
    expect(ring.list().map((entry) => [entry.cat, entry.msg, entry.data])).toEqual(
      wanted.map(([msg, data]) => ['分析', msg, data === undefined ? '' : JSON.stringify(data)]),
    );
  });

  it('writes an outdated result into the diagnostics ring and not the recommendation', async () => {
    let release!: () => void;
    const e = engine();
    e.search = vi.fn(async (fen: string) => {
      if (fen === 'A w') await new Promise<void>((r) => (release = r));
      return { bestmove: 'b0b1', ponder: null, score: null, depth: 5, time: 1 };
    });
    const { analyzer: a, ring } = analyzer({ engineService: e, now: () => 0 });
    const first = a.onSync(game({ fen: 'A w' }), 'move');
    await a.onSync(game({ fen: 'B w' }), 'move');
    release();
    await first;
    expect(ring.list().map((entry) => entry.msg + ' ' + entry.data)).toEqual(['出招：b0b1 {"source":"engine","score":null,"depth":5,"elapsed":0,"fen":"B w"}', '结果过期（已有新分析令牌） {"fen":"A w"}']);
  });

  it.each([[true, ['[Bridge] [PERF] 推荐就绪 7ms source=engine']], [false, []]])('with the bridge\'s timing on (%s) logs the time to the user\'s recommendation', async (on, wanted) => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    let clock = 0;
    const e = engine();
    const search = e.search;
    e.search = vi.fn(async (fen, options) => ((clock += 7), search(fen, options)));
    const { analyzer: a } = analyzer({ engineService: e, now: () => clock, timingOn: () => on });
    await a.onSync(game({ fen: 'F w' }), 'move');
    await a.onSync(game({ fen: 'O w', myTurn: false }), 'move');
    expect(info.mock.calls.map((c) => c.join(' ')).filter((l) => l.includes('[PERF]'))).toEqual(wanted);
  });

  it('fills in earlier scores 800 ms after a recommendation, stopping once the engine is busy', async () => {
    vi.useFakeTimers();
    const e = engine((fen) => ({ score: { cp: fen.length } }));
    const { analyzer: a } = analyzer({ engineService: e });
    const g = game({ moves: [{ fen: 'one w' }, { fen: 'two w', score: 5 }, { fen: 'three w' }, { fen: 'four w' }, { fen: 'five w' }] });
    await a.onSync(g, 'move');
    const searches = e.searches.length;
    e.search = vi.fn(async (fen: string) => {
      e.idle = fen !== 'four w';
      return { bestmove: 'a0a1', ponder: null, score: { cp: fen.length }, depth: 10, time: 1 };
    }) as never;
    await vi.advanceTimersByTimeAsync(799);
    expect(g.setMoveScore).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(searches).toBe(1);
    expect(g.setMoveScore).toHaveBeenCalledTimes(1);
    expect(g.setMoveScore).toHaveBeenCalledWith(3, 6, undefined);
  });
});
