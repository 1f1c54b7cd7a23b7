import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nextTick, reactive } from 'vue';
import { createFakeNative, type FakeNative } from '../../../tests/fake-native';
import { automationCommands, detectionCommands } from '../../native/wrappers';
import { Game, positionFen } from '../chess-game';
import { XIANGQI_START_FEN } from '../chess-shared';
import { createCapturer, createFeatures, createFullRecognizer } from './adapters';
import { AnalyzerPlugin, type AnalyzerPluginOptions } from './analyzer-plugin';
import type { BridgeContext } from './bridge-plugin';
import { createBridgeRuntime, type BridgeRuntimeOptions } from './bridge-runtime';
import type { BridgeService } from './bridge-service';
import { CoordManager } from './coord-manager';
import { Mover } from './mover';

const quiet = { info() {}, warn() {}, error() {} };
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const parts = (): BridgeRuntimeOptions => ({
  capturer: { capture: async () => null }, fullRecognizer: async () => null, engineService: {}, buildBridgeConfig: () => ({}), logger: quiet, sleep,
});

describe('assembling a bridge', () => {
  it.each([
    ['capturer', 'createBridgeRuntime 需要 capturer（采集器）'],
    ['fullRecognizer', 'createBridgeRuntime 需要 fullRecognizer（全量识别器）'],
    ['engineService', 'createBridgeRuntime 需要 engineService（引擎服务）'],
    ['buildBridgeConfig', 'createBridgeRuntime 需要 buildBridgeConfig（连线配置）'],
  ])('needs its %s', (key, message) => {
    expect(() => createBridgeRuntime({ ...parts(), [key]: undefined })).toThrow(message);
  });

  it('applies the configuration again whenever a watched source changes, until disposed', async () => {
    const scheme = reactive({ move: { pollInterval: 300 } });
    const usage = reactive({ engine: 'a' });
    const runtime = createBridgeRuntime({
      ...parts(), buildBridgeConfig: () => ({ pollInterval: scheme.move.pollInterval }), buildAnalysisConfig: () => ({ engine: usage.engine }),
      watch: { configWatchSources: [() => scheme], engineUsageSource: () => usage },
    });
    scheme.move.pollInterval = 200;
    usage.engine = 'b';
    await nextTick();
    expect(runtime.service.currentConfig).toMatchObject({ pollInterval: 200, analysis: { engine: 'b' } });
    runtime.dispose();
    scheme.move.pollInterval = 100;
    await nextTick();
    expect(runtime.service.currentConfig.pollInterval).toBe(200);
  });
});

describe('a bridge on the fake game client', () => {
  let fake: FakeNative;
  const win = globalThis as unknown as { window?: { tvShell?: unknown } };
  beforeEach(() => {
    vi.useFakeTimers();
    fake = createFakeNative({ gameClients: [{ replies: ['h7e7'], replyAfterCaptures: 2, frame: { width: 800, height: 720, clientOffsetX: 0, clientOffsetY: 0 } }] });
    win.window = { tvShell: fake.shell };
  });
  afterEach(() => {
    delete win.window;
    vi.useRealTimers();
  });

  it('follows the client, clicks the recommended moves and sees them on the scene', async () => {
    const target = { hwnd: 100, title: '天天象棋', className: 'GameClient' };
    const capturer = createCapturer(target, detectionCommands);
    const coordManager = new CoordManager();
    const mover = new Mover({ target, automation: automationCommands, coordManager, frameInfo: () => capturer.frameInfo, logger: quiet });
    const plan = ['h2e2', 'h0g2'];
    const sync: string[] = [];
    const commits: unknown[] = [];
    // A recommendation service that answers each turn of the user from a plan.
    const analyzerFactory = ({ bridge }: { bridge: BridgeService }) => ({
      analyze() {},
      onSync(context: BridgeContext) {
        const game = context.game;
        if (!game || game.position.side !== context.myColor) return;
        const fen = positionFen(game.position);
        if (context.getRecommendation()?.fen === fen || !plan.length) return;
        bridge.offerRecommendation({ fen, move: plan.shift()! });
      },
    });
    const lines: string[] = [];
    const log = (...a: unknown[]) => lines.push(a.map(String).join(' '));
    const runtime = createBridgeRuntime({
      ...parts(), capturer, coordManager, mover, rule: 'xq', analyzerFactory, logger: { info: log, warn: log, error: log },
      fullRecognizer: createFullRecognizer(target, 'xq', detectionCommands),
      features: createFeatures(target, detectionCommands),
      onSync: (event) => sync.push(event.event),
      onCommit: (game) => commits.push(game),
    });
    void runtime.service.start({ pollInterval: 100, autoClick: true, recognizeMode: 'fast', moveDelay: 0 });
    await vi.advanceTimersByTimeAsync(5000);
    const scene = fake.scenes.get(100)!;
    expect(scene.moves).toEqual(['h2e2', 'h7e7', 'h0g2']);
    expect(runtime.service.game!.line().map((n) => n.notation)).toEqual(['h2e2', 'h7e7', 'h0g2']);
    expect(sync.filter((e) => e === 'move')).toHaveLength(3);
    // The moves were read from the templates learnt at the first sight of the board.
    expect(lines.filter((l) => l.startsWith('[FastPath] 本地观察提交'))).toEqual(['[FastPath] 本地观察提交 h2e2', '[FastPath] 本地观察提交 h7e7', '[FastPath] 本地观察提交 h0g2']);
    const clicked = fake.calls.filter(([name]) => name === 'automation_send_message_move').map(([, args]) => args.options);
    expect(clicked[0]).toMatchObject({ hwnd: 100, fromX: 480, fromY: 500, toX: 300, toY: 500, delay: 0 });
    const stopping = runtime.service.stop();
    await vi.advanceTimersByTimeAsync(2000);
    await stopping;
    expect(commits).toHaveLength(1);
    runtime.dispose();
  });

  // The client set back to an earlier position of the same game on the user's turn, after the
  // bridge followed the moves: the game goes back with it and, once the turn has stood still
  // for the stalled-turn span, the engine's move for that position is clicked again.
  it.each([
    ['the engine\'s move taken back', ['h7e7'], 3, 1],
    ['a full move taken back', ['h7e7', 'h9g7'], 4, 2],
  ])('clicks the engine\'s move again after %s', async (_, replies, played, undone) => {
    fake = createFakeNative({ gameClients: [{ replies, replyAfterCaptures: 2, frame: { width: 800, height: 720, clientOffsetX: 0, clientOffsetY: 0 } }] });
    win.window = { tvShell: fake.shell };
    const target = { hwnd: 100, title: '天天象棋', className: 'GameClient' };
    const capturer = createCapturer(target, detectionCommands);
    const coordManager = new CoordManager();
    const mover = new Mover({ target, automation: automationCommands, coordManager, frameInfo: () => capturer.frameInfo, logger: quiet });
    const line = ['h2e2', 'h7e7', 'h0g2', 'h9g7'];
    const fens = line.reduce((list, move) => {
      const game = new Game(list[list.length - 1]);
      game.play(move);
      return [...list, positionFen(game.position)];
    }, [XIANGQI_START_FEN]);
    const board = (fen: string) => fen.split(' ').slice(0, 2).join(' ');
    const answers = new Map([[board(fens[0]), 'h2e2'], [board(fens[2]), 'h0g2']]);
    // Still thinking on the latest position when the client goes back.
    const engineService = {
      isSearching: false, isIdle: false, isPondering: false, stop: async () => {}, clearAnalysisData() {},
      search: (fen: string) => board(fen) === board(fens[4]) ? new Promise<never>(() => {})
        : Promise.resolve({ bestmove: answers.get(board(fen)) ?? 'nobestmove', score: { cp: 10 }, depth: 8 }),
    };
    const runtime = createBridgeRuntime({
      ...parts(), capturer, coordManager, mover, rule: 'xq', engineService,
      analyzerFactory: (made) => new AnalyzerPlugin(made as AnalyzerPluginOptions),
      fullRecognizer: createFullRecognizer(target, 'xq', detectionCommands),
      features: createFeatures(target, detectionCommands),
    });
    void runtime.service.start({
      pollInterval: 100, autoClick: true, recognizeMode: 'fast', moveDelay: 0,
      analysis: { engineUse: 'game', time: { searchFlags: 1, searchDepth: 8, searchTime: 1000 } },
    });
    const scene = fake.scenes.get(100)!;
    const clicks = () => fake.calls.filter(([name]) => name === 'automation_send_message_move').length;
    for (let t = 0; t < 10000 && runtime.service.game?.line().length !== played; t += 100) await vi.advanceTimersByTimeAsync(100);
    expect(scene.moves.slice(0, played)).toEqual(line.slice(0, played));
    expect(runtime.service.game!.line()).toHaveLength(played);
    const before = clicks();
    scene.setFen(fens[played - undone]);
    await vi.advanceTimersByTimeAsync(3500);
    expect(clicks()).toBe(before + 1);
    expect(scene.moves.slice(played)).toEqual(['h0g2']);
    await vi.advanceTimersByTimeAsync(1000);
    expect(runtime.service.game!.line().map((n) => n.notation)).toEqual(line.slice(0, 3));
    const stopping = runtime.service.stop();
    await vi.advanceTimersByTimeAsync(2000);
    await stopping;
    runtime.dispose();
  });
});
