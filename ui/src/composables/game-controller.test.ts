import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative, type FakeScript } from '../../tests/fake-native';
import type { createWindowBridge } from '../controller/window-bridge';
import { useEngineFront } from '../engine/engine-front';
import { useBookPanel } from '../library/book-panel-view';
import { Game, positionFen } from '../packages/chess-game';
import { XIANGQI_START_FEN } from '../packages/chess-shared';
import { setEventTracker } from '../remote/app-events';
import { useSettingsStore } from '../stores/settings';
import { toast } from '../toast';
import { createGameController } from './game-controller';

vi.mock('../toast', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn(), lasting: vi.fn() } }));

const win = globalThis as unknown as { window?: { tvShell?: unknown } };
let fake: FakeNative;
let events: [string, Record<string, unknown> | undefined][];

const said = () => Object.values(toast).flatMap((fn) => (fn as ReturnType<typeof vi.fn>).mock.calls.map((c) => c[0] as string));
const calls = (name: string) => fake.calls.filter(([n]) => n === name);

function scheme(title: string, className = '') {
  return {
    format: 'tolvane-scheme', version: 1, id: 'game', name: 'game', sortNum: 10, window: { title, className },
    recognize: { mode: 'stable' }, move: { interactMode: 'auto', pollInterval: 300 },
    actions: { autoRestart: { enabled: false, templates: [] }, clickPointsEnabled: false, clickPoints: [] },
  };
}

// A bridge that only records: the loop itself is the bridge's own tests' business.
function stubBridge(failure?: string) {
  const made = { options: null as null | Parameters<typeof createWindowBridge>[0], stops: 0, starts: 0, service: null as null | Record<string, any> };
  const factory = (options: Parameters<typeof createWindowBridge>[0]) => {
    if (failure) throw new Error(failure);
    made.options = options;
    const service: Record<string, any> = {
      myColor: 'w', game: null, updateConfig: vi.fn(), analyzeCurrent: vi.fn(), reanalyze: vi.fn(async () => null),
      start: () => {
        made.starts++;
        return new Promise(() => {});
      },
      stop: async () => {
        made.stops++;
      },
    };
    made.service = service;
    return { runtime: { service, dispose: () => {} }, buildBridgeConfig: () => ({}) };
  };
  return { made, factory: factory as unknown as typeof createWindowBridge };
}

async function started(script: Partial<FakeScript>, title = '', bridge: Record<string, unknown> = {}, failure?: string) {
  fake = createFakeNative(script);
  fake.schemes.set('game', scheme(title));
  fake.parts.setting = { bridge: { currentSchemeId: title ? 'game' : 'generic', ...bridge } };
  win.window = { tvShell: fake.shell };
  await useSettingsStore().initialize();
  const stub = stubBridge(failure);
  const controller = createGameController({ createBridge: stub.factory });
  return { controller, made: stub.made, settings: useSettingsStore() };
}

type Controller = ReturnType<typeof createGameController>;
const client = (hwnd: number, title: string, more: Record<string, unknown> = {}) => ({ hwnd, title, className: 'Game', ...more });
const plain = (hwnd: number, title: string, more: Record<string, unknown> = {}) => ({ hwnd, title, className: 'Other', minimized: false, ...more });

beforeEach(() => {
  vi.useFakeTimers();
  setActivePinia(createPinia());
  vi.clearAllMocks();
  events = [];
  setEventTracker((type, fields) => events.push([type, fields]));
});
afterEach(() => {
  setEventTracker(null);
  vi.useRealTimers();
  delete win.window;
});

describe('finding the window of the scheme', () => {
  it.each([
    ['棋*', '棋牌大厅', true],
    ['棋牌大厅', '棋牌大厅2', false],
  ])('pattern %s against the window %s connects: %s', async (pattern, title, connects) => {
    const { controller } = await started({ gameClients: [client(100, title)] }, pattern);
    await controller.toggleConnection();
    expect(controller.state.isConnected).toBe(connects);
    if (connects) expect(said()).toContain(`已连接窗口「${title}」`);
    else expect(said()).toContain(`未找到窗口「${pattern}」请点选棋盘窗口`);
    // Found by title or not, no scan starts: a missing window is waited for under the pointer.
    expect(controller.searching.value).toBe(!connects);
    expect(calls('detect_board_probe')).toHaveLength(0);
  });

  it('warns of several matching windows and scans for the one with a board', async () => {
    const { controller } = await started({ gameClients: [client(100, '棋牌大厅'), client(101, '棋牌大厅2')] }, '棋*');
    await controller.toggleConnection();
    expect(said()).toContain('检测到 2 个窗口「棋*」请选择一个');
    expect(said()).toContain('正在找棋盘窗口，点窗口也能连');
    expect(calls('os_get_alt_tab_windows')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(10);
    expect(controller.state.isConnected).toBe(true);
  });

  it('probes a boardless window again only after 60 s, but at once when pointed at', async () => {
    const { controller } = await started({ windows: [plain(7, '记事本')] });
    await controller.toggleConnection();
    const probes = () => calls('detect_board_probe').length;
    await vi.advanceTimersByTimeAsync(30000);
    expect(probes()).toBe(1);
    fake.script.windowAtMouse = { ...plain(7, ''), isSelf: false, isDialog: false };
    await vi.advanceTimersByTimeAsync(400);
    expect(probes()).toBe(2);
    expect(said()).toContain('窗口「未命名窗口」未检测到棋盘');
    await vi.advanceTimersByTimeAsync(28000);
    expect(probes()).toBe(2);
    await vi.advanceTimersByTimeAsync(3000);
    expect(probes()).toBe(3);
  });

  it('lets a scan hit wait while the pointer picked a window less than 5 s ago', async () => {
    const { controller } = await started({ gameClients: [client(100, '象棋A'), client(101, '象棋B', { noBoard: true })] }, '象棋*');
    fake.scenes.get(100)!.script.noBoard = true;
    await controller.toggleConnection();
    await vi.advanceTimersByTimeAsync(3700);
    // The pointer picks B at 4 s; A shows its board from then on, and the scan at 6 s sees it.
    fake.script.windowAtMouse = { ...client(101, '象棋B'), isSelf: false, isDialog: false };
    fake.scenes.get(100)!.script.noBoard = false;
    await vi.advanceTimersByTimeAsync(2400);
    expect(said()).toContain('窗口「象棋B」未检测到棋盘');
    expect(calls('detect_board_probe').filter(([, a]) => a.params.hwnd === 100).length).toBe(3);
    expect(controller.state.isConnected).toBe(false);
    await vi.advanceTimersByTimeAsync(3000);
    expect(controller.state.isConnected).toBe(true);
    expect(useSettingsStore().bridge.selectedWindow).toMatchObject({ hwnd: 100 });
  });

  it.each([
    ['connected', true],
    ['searching', false],
    ['idle', true],
  ])('the shortcut while %s', async (before) => {
    const { controller, made } = await started({ gameClients: [client(100, '天天象棋')] }, before === 'searching' ? '无此窗口' : '天天象棋');
    if (before !== 'idle') await controller.toggleConnection();
    const wasConnected = controller.state.isConnected;
    await controller.handleShortcut();
    if (before === 'connected') {
      expect(wasConnected).toBe(true);
      expect(controller.state.isConnected).toBe(false);
      expect(made.stops).toBe(1);
    } else if (before === 'searching') {
      expect(controller.searching.value).toBe(true);
      expect(made.starts).toBe(0);
    } else {
      expect(controller.state.isConnected).toBe(true);
    }
  });
});

describe('connecting to a window', () => {
  it('chooses the board holding the saved centre among three, sorted by left then top', async () => {
    const board = (left: number, top: number) => ({ left, top, width: 400, height: 450, cellW: 50, cellH: 50, thumb: '' });
    const { controller, settings } = await started({ gameClients: [client(100, '天天象棋')] }, '天天象棋', {
      selectedBoard: { hwnd: 100, left: 500, top: 20, width: 400, height: 450, gridWidth: 50, gridHeight: 50 },
    });
    const invoke = fake.shell.invoke;
    fake.shell.invoke = (name, args) => (name === 'detect_board_picker' ? Promise.resolve({ boards: [board(1000, 0), board(0, 0), board(520, 40)] }) : invoke(name, args));
    await controller.toggleConnection();
    expect(calls('detect_set_board_rect').at(-1)![1]).toEqual({ params: { hwnd: 100, rect: { left: 520, top: 40, width: 400, height: 450, gridWidth: 50, gridHeight: 50 } } });
    expect(settings.bridge.selectedBoard).toMatchObject({ hwnd: 100, left: 520, top: 40 });
    expect(controller.state.isConnected).toBe(true);
  });

  it.each([
    [true, null, []],
    [false, { hwnd: 100 }, ['窗口「天天象棋」已最小化']],
  ])('a minimised window, quiet %s', async (quiet, selection, warnings) => {
    const { controller, settings } = await started({ gameClients: [client(100, '天天象棋')], windows: [client(100, '天天象棋', { minimized: true })] });
    expect(await controller.connectToWindow(client(100, '天天象棋'), quiet)).toBe(false);
    expect(settings.bridge.selectedWindow === null ? null : { hwnd: settings.bridge.selectedWindow.hwnd }).toEqual(selection);
    expect(vi.mocked(toast.warning).mock.calls.map((c) => c[0])).toEqual(warnings);
  });

  it.each([
    ['窗口截屏失败', 'no_board'],
    ['截屏失败', 'capture'],
    ['权限不足', 'permission'],
    ['Engine died', 'bridge'],
    ['随便', 'other'],
  ])('a failure "%s" is logged as %s and shown for 5 s', async (message, reason) => {
    const { controller } = await started({ gameClients: [client(100, '天天象棋')] }, '天天象棋', {}, message);
    await controller.connectToWindow(client(100, '天天象棋'), false);
    expect(events).toEqual([['app.connect', { ok: false, durationMs: expect.any(Number), reason }]]);
    expect(toast.lasting).toHaveBeenCalledWith(`连线失败：${message}`, 5000);
    expect(controller.state.isConnected).toBe(false);
  });

  it('logs a connection that stands, and holds the capture session', async () => {
    const { controller } = await started({ gameClients: [client(100, '天天象棋')] }, '天天象棋');
    await controller.toggleConnection();
    expect(events).toEqual([['app.connect', { ok: true, durationMs: expect.any(Number) }]]);
    expect(calls('wgc_session_acquire')).toEqual([['wgc_session_acquire', { hwnd: 100 }]]);
    expect(controller.state.engineUse).toBe('game');
  });
});

describe('while connected', () => {
  it('saves a game committed twice as one record and one PGN file named after the window', async () => {
    const { controller, made } = await started({ gameClients: [client(100, 'a/b:c')] }, 'a/b:c');
    await controller.toggleConnection();
    const game = new Game(XIANGQI_START_FEN);
    game.play('h2e2');
    made.options!.callbacks.onCommit!(game);
    await vi.advanceTimersByTimeAsync(10);
    game.play('h9g7');
    made.options!.callbacks.onCommit!(game);
    await vi.advanceTimersByTimeAsync(10);
    expect(fake.parts.manual.manuals).toHaveLength(1);
    expect(fake.parts.manual.manuals[0]).toMatchObject({ name: expect.stringMatching(/^TV_\d{8}_\d{6}$/) });
    const files = [...fake.files.keys()].filter((f) => f.startsWith('/opt/tolvane/manual/'));
    expect(files).toHaveLength(1);
    expect(files[0]).toMatch(/^\/opt\/tolvane\/manual\/a_b_c_\d{8}_\d{6}\.pgn$/);
  });

  it('names the PGN file of the game saved as the bridge stops after the window it came from', async () => {
    const { controller, made } = await started({ gameClients: [client(100, '天天象棋')] }, '天天象棋');
    await controller.toggleConnection();
    const game = new Game(XIANGQI_START_FEN);
    game.play('h2e2');
    // The stopping bridge commits its game after the controller has forgotten the connection.
    const stopping = controller.stopBridge(true);
    made.options!.callbacks.onCommit!(game);
    await stopping;
    await vi.advanceTimersByTimeAsync(10);
    const files = [...fake.files.keys()].filter((f) => f.startsWith('/opt/tolvane/manual/'));
    expect(files).toEqual([expect.stringMatching(/^\/opt\/tolvane\/manual\/天天象棋_\d{8}_\d{6}\.pgn$/)]);
  });

  it('disconnects once when asked three times', async () => {
    const { controller, made } = await started({ gameClients: [client(100, '天天象棋')] }, '天天象棋');
    await controller.toggleConnection();
    await Promise.all([controller.stopBridge(), controller.stopBridge(), controller.stopBridge()]);
    expect(calls('wgc_session_release')).toHaveLength(1);
    expect(said().filter((t) => t === '已断开连线')).toHaveLength(1);
    expect(made.stops).toBe(1);
    expect(controller.state.engineUse).toBe('idle');
  });

  // The pointer rests on the connected window; a look under it still under way when the user
  // disconnects must not connect that window again.
  it.each([
    ['the control', (c: Controller) => c.toggleConnection()],
    ['the shortcut', (c: Controller) => c.handleShortcut()],
    ['the notice', (c: Controller) => c.notices.disconnect()],
  ])('a disconnect by %s stays while a look under the pointer was under way', async (_, disconnect) => {
    const { controller, made } = await started({ gameClients: [client(100, '天天象棋')] }, '天天象棋');
    await controller.toggleConnection();
    fake.script.windowAtMouse = { ...client(100, '天天象棋'), isSelf: false, isDialog: false };
    const invoke = fake.shell.invoke;
    let answer = () => {};
    fake.shell.invoke = (name, args) =>
      name === 'os_get_window_at_mouse' ? new Promise((resolve) => (answer = () => resolve(invoke(name, args)))) : invoke(name, args);
    await vi.advanceTimersByTimeAsync(400);
    await disconnect(controller);
    answer();
    await vi.advanceTimersByTimeAsync(2000);
    expect(controller.state.isConnected).toBe(false);
    expect(made.starts).toBe(1);
    expect(said()).not.toContain('正在找棋盘窗口，点窗口也能连');
  });

  it.each([
    ['onTargetWindowClosed', 'warning', '目标窗口已关闭连线自动断开', false],
    ['onConnectionLost', 'lasting', '连线已断开请检查网络与目标窗口', true],
    ['onPaused', 'warning', '目标窗口已最小化连线暂停', true],
    ['onResumed', 'success', '目标窗口已还原连线继续', true],
  ] as const)('%s shows "%s" %s', async (callback, kind, text, stays) => {
    const { controller, made } = await started({ gameClients: [client(100, '天天象棋')] }, '天天象棋');
    await controller.toggleConnection();
    made.options!.callbacks[callback]!({ message: '', reason: '' } as never);
    await vi.advanceTimersByTimeAsync(10);
    expect(vi.mocked(toast[kind]).mock.calls.map((c) => c[0])).toContain(text);
    expect(controller.state.isConnected).toBe(stays);
  });
});

describe('the board picker and the view start', () => {
  it.each([
    ['no window', null, null, { message: '先连到游戏窗口', boards: [] }],
    ['a failing picture', { hwnd: 100, title: '天天象棋', className: 'Game' }, '截屏任务失败', { message: '窗口「天天象棋」截图失败', boards: [] }],
    ['a board', { hwnd: 100, title: '天天象棋', className: 'Game' }, null, { message: '', boards: [{ left: 60, top: 80, cellW: 60 }] }],
  ])('lists %s', async (_, selectedWindow, failure, expected) => {
    const { controller } = await started({ gameClients: [client(100, '天天象棋')] }, '', { selectedWindow });
    const invoke = fake.shell.invoke;
    if (failure) fake.shell.invoke = (name, args) => (name === 'detect_board_picker' ? Promise.reject(failure) : invoke(name, args));
    await controller.openPicker();
    expect(controller.picker).toMatchObject({ open: true, busy: false, ...expected });
  });

  it('sets the chosen board, closes and reconnects', async () => {
    const { controller, made, settings } = await started({ gameClients: [client(100, '天天象棋')] }, '天天象棋');
    await controller.toggleConnection();
    await controller.openPicker();
    await controller.pickListedBoard(0);
    expect(controller.picker).toMatchObject({ open: false, chosen: 1 });
    expect(settings.bridge.selectedBoard).toMatchObject({ hwnd: 100, left: 60, top: 80, gridWidth: 60 });
    expect(made.stops).toBe(1);
    expect(made.starts).toBe(2);
    expect(controller.state.isConnected).toBe(true);
  });

  it.each([
    [{ minimized: true }, null],
    [{ hwnd: 9, title: '已关闭' }, null],
    [{}, 100],
  ])('forgets a remembered window that is minimised or gone (%o)', async (change, kept) => {
    const { controller, settings } = await started({ windows: [client(100, '天天象棋', { minimized: !!(change as { minimized?: boolean }).minimized })] }, '', {
      selectedWindow: { hwnd: 100, title: '天天象棋', className: 'Game', ...change },
    });
    await controller.startView();
    expect(settings.bridge.selectedWindow?.hwnd ?? null).toBe(kept);
    await vi.advanceTimersByTimeAsync(2000);
    expect(controller.notice.notice).toMatchObject({ kind: 'discover', title: '天天象棋' });
    await controller.leaveView();
  });
});

describe('变招', () => {
  it('bans the recommended move for the recommendation, and lifts the ban again', async () => {
    const { controller, made } = await started({ gameClients: [client(100, '天天象棋')] }, '天天象棋');
    await controller.toggleConnection();
    made.service!.game = new Game(XIANGQI_START_FEN);
    made.options!.callbacks.onAnalysis!({ move: 'h2e2' } as never);
    await controller.handleBanMoveToggle();
    expect(made.options!.getBanMove()).toBe('h2e2');
    await controller.handleBanMoveToggle();
    expect(made.options!.getBanMove()).toBeNull();
    expect(made.service!.reanalyze).toHaveBeenCalledTimes(2);
    expect(made.service!.reanalyze).toHaveBeenCalledWith(made.service!.game);
  });

  it.each([
    ['an illegal move', XIANGQI_START_FEN, 'h2h8'],
    ['the only legal move', '3k5/9/9/9/9/9/9/9/3r5/4K4 w - - 0 1', 'e0f0'],
  ])('bans nothing for %s and asks for no new recommendation', async (_case, fen, move) => {
    const { controller, made } = await started({ gameClients: [client(100, '天天象棋')] }, '天天象棋');
    await controller.toggleConnection();
    made.service!.game = new Game(fen);
    made.options!.callbacks.onAnalysis!({ move } as never);
    await controller.handleBanMoveToggle();
    expect(made.options!.getBanMove()).toBeNull();
    expect(made.service!.reanalyze).not.toHaveBeenCalled();
  });
});

describe('book hits of the bridge', () => {
  const hit = (fen: string) => ({
    bestmove: 'h2e2', move: 'h2e2', source: 'library', fen,
    moves: [{ notation: 'h2e2', score: 12 }, { notation: 'b2e2', score: 3, enable: 0 }],
    details: { libraryInfo: { moveCount: 2, source: 'cloud', mirrored: false } },
  });

  async function connectedXiangqi() {
    const run = await started({ gameClients: [client(100, '天天象棋')] }, '天天象棋');
    run.settings.gameSettings.variant = 'xq';
    await run.controller.toggleConnection();
    const game = new Game(XIANGQI_START_FEN);
    game.play('b0c2');
    run.made.service!.game = game;
    return { ...run, game, fen: positionFen(game.position) };
  }

  it('shows a xiangqi book hit with its enabled moves, and any other recommendation clears it', async () => {
    const { controller, made, fen } = await connectedXiangqi();
    made.options!.callbacks.onAnalysis!(hit(fen) as never);
    expect(controller.state.bookAnalysis).toEqual({ librarySource: 'cloud', bestmove: 'h2e2', moveCount: 2, fen, moves: [{ notation: 'h2e2', score: 12 }] });
    made.options!.callbacks.onAnalysis!({ bestmove: 'h2e2', move: 'h2e2', source: 'engine', fen } as never);
    expect(controller.state.bookAnalysis).toBeNull();
  });

  it('scores the move that reached a book hit with the live, idle engine, at most at depth 10', async () => {
    const { made, game, fen } = await connectedXiangqi();
    const engine = useEngineFront().service;
    engine.engineId = 'e1';
    vi.spyOn(engine.engineApi, 'isAlive').mockResolvedValue(true);
    const search = vi.spyOn(engine, 'search').mockResolvedValue({ bestmove: 'h2e2', ponder: null, score: { cp: 40 }, depth: 10, time: 5, infos: [] });
    made.options!.callbacks.onAnalysis!(hit(fen) as never);
    await vi.advanceTimersByTimeAsync(0);
    expect(search).toHaveBeenCalledWith(fen, { depth: 10 });
    expect(game.node()).toMatchObject({ score: 40, depth: 10 });
    engine.engineId = null;
  });

  it('shows no book hit in a Jieqi game', async () => {
    const { controller, made, settings, fen } = await connectedXiangqi();
    settings.gameSettings.variant = 'jieqi';
    made.options!.callbacks.onAnalysis!(hit(fen) as never);
    expect(controller.state.bookAnalysis).toBeNull();
  });

  it('empties the book panel\'s cloud answers when the bridge empties its cache', async () => {
    const { made } = await connectedXiangqi();
    const panel = useBookPanel();
    const before = panel.generation.value;
    made.options!.books.cacheCleared!();
    expect(panel.generation.value).toBe(before + 1);
  });
});
