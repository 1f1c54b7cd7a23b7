import { describe, expect, it, vi } from 'vitest';
import { Game, positionFen } from '../chess-game';
import { bookKey, flipFen, iccsToMoveCode, LocalLibraryService } from '../chess-library';
import { JIEQI_START_FEN, XIANGQI_START_FEN } from '../chess-shared';
import { AnalyzerPlugin, analysisConfigOf, analyzerGame, type AnalysisSettings } from './analyzer-plugin';
import type { BridgeContext, Recommendation } from './bridge-plugin';

const CONFIG: AnalysisSettings = {
  engineUse: 'game', engineSearch: { ponderEnabled: false }, library: { moveSelectionStrategy: 'bestScore', maxBookRound: 1, cloudTimeout: 3000 },
  time: { searchFlags: 2, searchDepth: 12, searchTime: 1000 },
};

function engine() {
  return {
    isSearching: false, isIdle: false, isPondering: false,
    search: vi.fn(async () => ({ bestmove: 'b0c2', ponder: null, score: { cp: 15 }, depth: 10, time: 5 })),
    stop: vi.fn(async () => {}), clearAnalysisData: vi.fn(),
  };
}
const book = (moves: Record<string, unknown>[]) => ({ queryAll: vi.fn(async () => moves as never) });

function rig(variant: 'xq' | 'jieqi', parts: { local?: ReturnType<typeof book> | LocalLibraryService; cloud?: ReturnType<typeof book>; cloudOn?: boolean; myColor?: 'w' | 'b'; cleared?: () => void; perf?: boolean } = {}) {
  const offered: Recommendation[] = [];
  const service = engine();
  const plugin = new AnalyzerPlugin({
    engineService: service, rule: variant, bridge: { offerRecommendation: (r) => offered.push(r) },
    localLibraryService: parts.local, cloudLibraryService: parts.cloud, cloudLibraryEnabled: () => parts.cloudOn ?? true,
    onCacheCleared: parts.cleared,
  });
  const game = new Game(variant === 'jieqi' ? JIEQI_START_FEN : XIANGQI_START_FEN, { variant });
  const context = { game, myColor: parts.myColor ?? 'w', config: { analysis: CONFIG, autoClick: true, perf: { enabled: !!parts.perf } } } as unknown as BridgeContext;
  plugin.onStart(context);
  const sync = (event: 'newGame' | 'move') => plugin.onSync(context, { event, fen: positionFen(game.position), move: '' } as never);
  return { plugin, service, game, offered, sync };
}

describe('the bridge\'s recommendation', () => {
  it('recommends book moves then engine moves in a xiangqi game', async () => {
    const local = book([{ notation: 'h2e2', score: 30 }]);
    const cleared = vi.fn();
    const { offered, sync, game, service } = rig('xq', { local, cleared });
    await sync('newGame');
    expect(cleared).toHaveBeenCalledTimes(1);
    for (const move of ['h2e2', 'h9g7', 'h0g2', 'i9h9']) game.play(move);
    await sync('move');
    expect(offered.map((r) => [r.move, r.source])).toEqual([['h2e2', 'library'], ['b0c2', 'engine']]);
    expect(local.queryAll).toHaveBeenCalledTimes(1);
    expect(service.search).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a Jieqi game', 'jieqi', true],
    ['a xiangqi game with the cloud library off', 'xq', false],
  ] as const)('asks no book it must not in %s', async (_, variant, cloudOn) => {
    const local = book([{ notation: 'b2e2', score: 30 }]);
    const cloud = book([{ notation: 'b2e2', score: 30 }]);
    const { offered, sync } = rig(variant, { local: variant === 'jieqi' ? local : undefined, cloud, cloudOn });
    await sync('newGame');
    expect(offered.map((r) => r.source)).toEqual(['engine']);
    expect([local.queryAll.mock.calls.length, cloud.queryAll.mock.calls.length]).toEqual([0, 0]);
  });

  it('plays a move of a local book found through the colour-flipped position', async () => {
    const afterCannon = new Game(XIANGQI_START_FEN);
    afterCannon.play('h2e2');
    const flipped = bookKey(flipFen(positionFen(afterCannon.position)));
    const rows = [{ move: String(iccsToMoveCode('b2e2')), score: 8, valid: true }];
    const local = new LocalLibraryService('a.obk', async (_path, key) => (key === flipped ? rows : []));
    const { offered, sync, game } = rig('xq', { local, myColor: 'b' });
    game.play('h2e2');
    await sync('move');
    expect(offered.map((r) => [r.move, r.source, (r.details as any).libraryInfo.mirrored])).toEqual([['b7e7', 'library', true]]);
  });

  it.each([true, false])('logs the time to the user\'s recommendation when the bridge times its frames (%s)', async (perf) => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    const { sync } = rig('jieqi', { perf });
    await sync('newGame');
    expect(info.mock.calls.some((c) => String(c[1]).startsWith('[PERF] 推荐就绪 '))).toBe(perf);
    info.mockRestore();
  });
});

describe('the analysis configuration from the interface\'s settings', () => {
  it.each([
    ['the engine plays: pondering as set', CONFIG, { ponderEnabled: false, maxBookRound: 1, cloudTimeout: 3000, searchFlags: 2 }],
    ['the engine plays with ponder on', { ...CONFIG, engineSearch: { ponderEnabled: true } }, { ponderEnabled: true }],
    ['the engine only analyses: no pondering', { ...CONFIG, engineUse: 'analysis', engineSearch: { ponderEnabled: true } }, { ponderEnabled: false }],
    ['no library settings: the defaults', { time: CONFIG.time }, { moveSelectionStrategy: 'bestScore', maxBookRound: 50, cloudTimeout: 5000 }],
    ['book rounds 0 stay 0', { ...CONFIG, library: { maxBookRound: 0 } }, { maxBookRound: 0 }],
  ])('%s', (_, settings, expected) => {
    expect(analysisConfigOf(settings as AnalysisSettings)).toMatchObject(expected);
  });

  it('gives no configuration without a time scheme', () => {
    expect([analysisConfigOf(null), analysisConfigOf({ engineUse: 'game' })]).toEqual([null, null]);
  });
});

describe('the bridge game as the recommendation reads it', () => {
  const context = { myColor: 'w', config: { autoClick: true } } as unknown as BridgeContext;

  it('gives the position, its moves and the user\'s turn', () => {
    const game = new Game(XIANGQI_START_FEN);
    const view = analyzerGame(game, context, 'xq', 'tencent');
    expect([view.ply, view.legalMoves.length, view.myTurn, view.over, view.jieqi, view.autoPlay]).toEqual([0, 44, true, false, false, true]);
    expect(view.notation('h2e2')).toBe('炮二平五');
    expect(view.after(['h2e2', 'h9g7'])).toBe('rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR w - - 2 2');
    expect(view.after(['h2'])).toBeNull();
  });

  it('writes backfilled scores onto the game\'s moves', () => {
    const game = new Game(XIANGQI_START_FEN);
    game.play('h2e2');
    game.play('h9g7');
    const view = analyzerGame(game, context, 'xq', 'tencent');
    expect(view.moves.map((m) => m.score)).toEqual([undefined, undefined]);
    view.setMoveScore(0, 30000, 3);
    expect([game.line()[0].score, game.line()[0].mate]).toEqual([30000, 3]);
  });

  it('knows a finished game and asks the rules about a repeated check', () => {
    const mate = analyzerGame(new Game('3k5/3R5/3R5/9/9/9/9/9/9/4K4 b - - 0 1'), context, 'xq', 'tencent');
    expect([mate.over, mate.myTurn]).toEqual([true, false]);
    const game = new Game('3k5/9/9/9/9/9/9/9/9/4K3R w - - 0 1');
    for (const move of ['i0i9', 'd9d8', 'i9i8', 'd8d9', 'i8i9', 'd9d8', 'i9i8', 'd8d9']) game.play(move);
    expect(analyzerGame(game, context, 'xq', 'tencent').forbidden('i8i9')).toMatchObject({ forbiddenMoves: ['i8i9'] });
  });
});
