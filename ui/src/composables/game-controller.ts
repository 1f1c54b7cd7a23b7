// The game controller: finds and connects the board bridge to a game window, joins the bridge's
// game to the game view, saves each bridge game and says plainly what went wrong.
import { reactive, shallowRef } from 'vue';
import { useEngineFront } from '../engine/engine-front';
import { captureCommands, detectionCommands, systemCommands } from '../native/wrappers';
import { CoordManager, type TargetWindow } from '../packages/chess-bridge';
import { positionFen, type Game } from '../packages/chess-game';
import { useBookPanel } from '../library/book-panel-view';
import { bookAnalysisOf, scoreBookMove, toggleVariation, type BookAnalysis, type ShownRecommendation } from '../library/recommendation-view';
import { createBridgeGameSaver } from '../records/bridge-game-saver';
import { trackEvent } from '../remote/app-events';
import { useBridgeSchemeStore } from '../stores/bridge-scheme';
import { useGameStore } from '../stores/game';
import { useRecordStore } from '../stores/records';
import { useSettingsStore } from '../stores/settings';
import { defaultTimeScheme } from '../stores/settings-document';
import { toast } from '../toast';
import { connectReason } from '../controller/connect-reason';
import { createWindowBridge } from '../controller/window-bridge';
import { plainWindow, schemeWindows, windowName, type GameWindow } from '../controller/window-rules';
import { createWindowSearch } from '../controller/window-search';
import { createDiscovery } from '../controller/discovery';

export type EngineUse = 'idle' | 'game' | 'analysis';

interface BoardCandidate {
  left: number;
  top: number;
  width: number;
  height: number;
  cellW: number;
  cellH: number;
  thumb?: string;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const ELEVATION_WARNING = '目标窗口以管理员权限运行请以管理员身份重启本程序';
let elevationWarned = false;

export interface ControllerDeps {
  now?: () => number;
  createBridge?: typeof createWindowBridge;
}

export function createGameController(deps: ControllerDeps = {}) {
  const now = deps.now ?? Date.now;
  const createBridge = deps.createBridge ?? createWindowBridge;
  const settings = useSettingsStore();
  const schemes = useBridgeSchemeStore();
  const view = useGameStore();
  const state = reactive({
    isConnected: false, boardReady: false, isMirror: false, autoPlayRed: false, autoPlayBlack: false,
    engineUse: 'idle' as EngineUse, banMove: null as string | null, lastAnalysis: null as { move?: string } | null, windowTitle: '',
    // The bridge's last book hit, shown beside the board (xiangqi only).
    bookAnalysis: null as BookAnalysis | null,
  });
  const windows = shallowRef<GameWindow[]>([]);
  const runtime = shallowRef<ReturnType<typeof createWindowBridge>['runtime'] | null>(null);
  let coord: CoordManager | null = null;
  let sessionHwnd: number | null = null;
  let targetHwnd: number | null = null;
  let disconnecting: Promise<void> | null = null;
  let modeToggling = false;

  const variant = () => (settings.gameSettings.variant === 'jieqi' ? 'jieqi' : 'xq');
  const scheme = () => schemes.currentScheme;
  // A pattern of only "*" names no window: such a scheme is found by scanning, like an untitled one.
  const schemeTitle = () => {
    const title = scheme()?.window?.title ?? '';
    return /^\**$/.test(title) ? '' : title;
  };
  // The title of the window the bridge's game comes from: kept past the disconnect, whose final
  // save still names its file after that window.
  let gameWindowTitle = '';
  const saveGame = createBridgeGameSaver({
    store: useRecordStore(), autoSaveFile: () => settings.bridge.autoSaveGame !== false, windowTitle: () => gameWindowTitle,
  });
  const clearSelection = () => {
    settings.bridge.selectedWindow = null;
  };

  const search = createWindowSearch({
    altTabWindows: () => systemCommands.getAltTabWindows(),
    windowAtMouse: () => systemCommands.getWindowAtMouse(),
    probe: (hwnd) => detectionCommands.boardProbe({ hwnd, options: { mode: variant(), format: 'fen' } }),
    connect: (window) => connectToWindow(window, false),
    disconnect: () => stopBridge(true),
    connectedHwnd: () => (state.isConnected ? targetHwnd : null),
    schemeHasTitle: () => !!schemeTitle(),
    warn: toast.warning,
    info: toast.info,
    now,
  });

  const discovery = createDiscovery({
    enabled: () => settings.bridge.boardWindowNotify !== false,
    searching: () => search.searching.value,
    connected: () => (state.isConnected && targetHwnd !== null ? { hwnd: targetHwnd, title: state.windowTitle } : null),
    spectating: () => !!settings.bridge.analysisMode,
    altTabWindows: () => systemCommands.getAltTabWindows(),
    showsBoard: search.showsBoard,
    icons: (hwnds) => systemCommands.getWindowIcons(hwnds),
  });

  // The board of the window to analyse: the one holding the saved board's centre, else the first.
  function chooseBoard(boards: BoardCandidate[], hwnd: number) {
    const saved = settings.bridge.selectedBoard;
    const inSaved = (b: BoardCandidate) => {
      if (!saved || saved.hwnd !== hwnd) return false;
      const x = b.left + b.width / 2;
      const y = b.top + b.height / 2;
      return x >= saved.left && x <= saved.left + saved.width && y >= saved.top && y <= saved.top + saved.height;
    };
    return boards.find(inSaved) ?? boards[0];
  }

  async function setBoard(hwnd: number, board: BoardCandidate) {
    const rect = { left: board.left, top: board.top, width: board.width, height: board.height, gridWidth: board.cellW, gridHeight: board.cellH };
    await detectionCommands.setBoardRect({ hwnd, rect });
    settings.bridge.selectedBoard = { hwnd, ...rect };
  }

  async function pickBoard(window: GameWindow): Promise<boolean> {
    let boards: BoardCandidate[] | null = null;
    try {
      const answer = await detectionCommands.boardPicker({ hwnd: window.hwnd, options: { mode: variant(), format: 'board' } });
      boards = ((answer?.boards ?? []) as unknown as BoardCandidate[]).slice().sort((a, b) => a.left - b.left || a.top - b.top);
    } catch (error) {
      console.warn('选盘检测失败，按原流程继续', error);
      return true;
    }
    if (!boards.length) {
      clearSelection();
      toast.warning(`窗口${windowName(window.title)}未检测到棋盘`);
      return false;
    }
    try {
      await setBoard(window.hwnd, chooseBoard(boards, window.hwnd));
    } catch (error) {
      console.warn('选盘写入失败，按原流程继续', error);
    }
    return true;
  }

  // Connects to one window; `quiet` for automatic attempts. True when the bridge runs.
  async function connectToWindow(window: GameWindow, quiet: boolean): Promise<boolean> {
    settings.bridge.selectedWindow = plainWindow(window);
    let checked: GameWindow;
    try {
      checked = await systemCommands.validateWindow(plainWindow(window));
    } catch (error) {
      console.warn('窗口验证失败，已清除选中窗口:', error);
      clearSelection();
      return false;
    }
    if (checked.minimized) {
      if (quiet) clearSelection();
      else toast.warning(`窗口「${checked.title}」已最小化`);
      return false;
    }
    if (!(await pickBoard(checked))) return false;
    const target = plainWindow(checked);
    try {
      if (!target.hwnd && !target.title) throw new Error('窗口信息无效：缺少 hwnd 和 title');
      await startConnection(target);
      toast.success(`已连接窗口${windowName(target.title)}`);
      discovery.connectionStarted();
      return true;
    } catch (error) {
      toast.lasting(`连线失败：${messageOf(error)}`, 5000);
      return false;
    } finally {
      void discovery.run();
    }
  }

  function showBridgeGame(game: Game | null) {
    if (!game) return;
    const black = runtime.value?.service.myColor === 'b';
    view.show(game);
    if (black !== state.isMirror) {
      state.isMirror = black;
      view.flipped = black;
      coord?.setBlackView(black);
    }
  }

  const callbacks = {
    onSync: (event: { event: string }) => {
      state.boardReady = true;
      if (event.event === 'newGame' || event.event === 'move' || event.event === 'undo') showBridgeGame(runtime.value?.service.game ?? null);
    },
    onCommit: (game: Game) => void saveGame(game),
    onTargetGameOver: (game: Game) => void saveGame(game),
    onError: (error: unknown) => console.error('Bridge error occurred', error),
    onTargetWindowClosed: () => {
      console.warn('目标窗口已关闭，自动断开连线');
      toast.warning('目标窗口已关闭连线自动断开');
      void stopBridge(true);
    },
    onConnectionLost: () => {
      console.warn('连线断开');
      toast.lasting('连线已断开请检查网络与目标窗口', 5000);
    },
    onPaused: () => {
      console.warn('目标窗口已最小化，连线已暂停');
      toast.warning('目标窗口已最小化连线暂停');
    },
    onResumed: () => {
      console.info('目标窗口已还原，连线已恢复');
      toast.success('目标窗口已还原连线继续');
    },
    onAnalysis: (recommendation: { move?: string }) => {
      state.lastAnalysis = recommendation;
      state.bookAnalysis = bookAnalysisOf(recommendation as ShownRecommendation, variant() === 'jieqi');
      if (state.bookAnalysis) void scoreBookHit(state.bookAnalysis.fen);
    },
  };

  // The move that led to a book hit's position gets an engine score while the engine is free.
  async function scoreBookHit(fen: string) {
    const game = runtime.value?.service.game;
    const node = game?.node();
    if (!game || !node?.notation || positionFen(game.position) !== fen) return;
    const engine = useEngineFront().service;
    const alive = !!engine.engineId && (await engine.engineApi.isAlive().catch(() => false));
    const time = bridgeSettings().analysis.time ?? defaultTimeScheme();
    await scoreBookMove(engine, alive, node, fen, time, (text, error) => console.warn(text, error));
  }

  const bridgeSettings = () => {
    const time = settings.time.schemes.find((s) => s.id === settings.time.activeSchemeId) ?? settings.time.schemes[0];
    return {
      spectating: !!settings.bridge.analysisMode, autoClick: !!settings.bridge.autoClick,
      autoPlayRed: state.autoPlayRed, autoPlayBlack: state.autoPlayBlack, stepTime: time?.stepTime,
      analysis: { engineUse: state.engineUse, engineSearch: settings.engineSearch, library: settings.library, time },
    };
  };

  async function warnElevation(hwnd: number) {
    if (elevationWarned) return;
    try {
      if ((await systemCommands.isWindowElevated(hwnd)) && !(await systemCommands.isElevated())) {
        elevationWarned = true;
        toast.warning(ELEVATION_WARNING);
      }
    } catch (error) {
      console.warn('读取权限失败', error);
    }
  }

  async function startConnection(target: TargetWindow) {
    const began = now();
    try {
      if (disconnecting) await disconnecting;
      state.engineUse = 'game';
      coord = new CoordManager();
      const made = createBridge({
        target, rule: variant(), coordManager: coord, engineService: useEngineFront().service,
        scheme: () => scheme() ?? {}, settings: bridgeSettings, getBanMove: () => state.banMove,
        books: {
          activePath: () => settings.library.activeLibraryPath, cloudEnabled: () => settings.library.cloudLibraryEnabled,
          cacheCleared: () => useBookPanel().clearCloudMemory(),
        },
        configSources: [() => settings.bridge, () => scheme(), () => [state.autoPlayRed, state.autoPlayBlack], () => settings.time],
        engineUsage: () => [state.engineUse, settings.engineSearch, settings.library], callbacks,
      });
      runtime.value = made.runtime;
      targetHwnd = target.hwnd;
      state.windowTitle = target.title ?? '';
      gameWindowTitle = state.windowTitle;
      await warnElevation(target.hwnd);
      try {
        await captureCommands.acquire(target.hwnd);
        sessionHwnd = target.hwnd;
      } catch (error) {
        console.warn('截屏会话获取失败', error);
      }
      made.runtime.service.start(made.buildBridgeConfig()).catch((error) => console.error('Bridge error occurred', error));
      state.isConnected = true;
      trackEvent('app.connect', { ok: true, durationMs: now() - began });
      console.info('连线成功');
    } catch (error) {
      const message = messageOf(error);
      trackEvent('app.connect', { ok: false, durationMs: now() - began, reason: connectReason(message) });
      console.error(`连线失败: ${message}`);
      await stopBridge(true);
      throw error;
    }
  }

  function stopBridge(quiet = false, dropGame = false): Promise<void> {
    state.isConnected = false;
    state.boardReady = false;
    state.lastAnalysis = null;
    state.bookAnalysis = null;
    state.windowTitle = '';
    discovery.connectionEnded();
    if (disconnecting) return disconnecting;
    const running = runtime.value;
    const hwnd = sessionHwnd;
    if (!running && hwnd === null) return Promise.resolve();
    runtime.value = null;
    sessionHwnd = null;
    targetHwnd = null;
    disconnecting = (async () => {
      try {
        running?.dispose();
        await running?.service.stop();
        if (hwnd !== null) await captureCommands.release(hwnd).catch((error) => console.warn('截屏会话释放失败', error));
        if (state.engineUse !== 'idle') state.engineUse = 'idle';
      } catch (error) {
        console.error('断开连线收尾失败', error);
      }
      if (dropGame) view.start();
      if (!quiet) toast.info('已断开连线');
    })().finally(() => {
      disconnecting = null;
    });
    return disconnecting;
  }

  // The 连线 control and the window event of the shortcut.
  async function toggleConnection() {
    if (state.isConnected) {
      search.stopSearching();
      search.stopHover();
      await stopBridge();
      return;
    }
    if (search.searching.value) {
      search.stopSearching();
      return;
    }
    await findAndConnect();
  }

  async function findAndConnect() {
    const title = schemeTitle();
    if (!title) {
      const remembered = settings.bridge.selectedWindow;
      if (!remembered) return search.startSearching(true);
      search.startHover();
      const ok = await connectToWindow(remembered, true);
      if (!ok && !state.isConnected && !search.searching.value) search.startSearching(true);
      return;
    }
    let windows: GameWindow[] = [];
    try {
      windows = await systemCommands.getWindows();
    } catch (error) {
      console.error('查找方案窗口失败', error);
    }
    const className = scheme()?.window?.className ?? '';
    const found = schemeWindows(windows, title, className === '*' ? '' : className);
    if (found.length === 1) {
      search.startHover();
      if (!(await connectToWindow(found[0], true))) search.startSearching(false);
    } else if (found.length > 1) {
      toast.warning(`检测到 ${found.length} 个窗口「${title}」请选择一个`);
      search.startSearching(true);
    } else {
      toast.warning(`未找到窗口「${title}」请点选棋盘窗口`);
      search.startSearching(false);
    }
  }

  // Ctrl+F5: disconnects while connected, leaves a running search alone, else connects.
  async function handleShortcut() {
    if (state.isConnected) {
      search.stopSearching();
      search.stopHover();
      await stopBridge().catch((error) => console.error(`Ctrl+F5 断开连线失败: ${messageOf(error)}`));
      return;
    }
    if (!search.searching.value) await toggleConnection();
  }

  const applyConfig = () => runtime.value?.service.updateConfig(bridgeSettingsConfig());
  const bridgeSettingsConfig = () => ({ autoClick: !settings.bridge.analysisMode && !!(settings.bridge.autoClick || state.autoPlayRed || state.autoPlayBlack) });

  async function handleAnalysisModeToggle() {
    if (modeToggling) return;
    modeToggling = true;
    try {
      const spectating = !settings.bridge.analysisMode;
      settings.bridge.analysisMode = spectating;
      settings.bridge.autoClick = !spectating;
      state.engineUse = spectating ? 'analysis' : 'game';
      if (state.isConnected) {
        applyConfig();
        runtime.value?.service.analyzeCurrent();
      }
    } finally {
      modeToggling = false;
    }
  }

  function handleAutoClickToggle(flag: boolean) {
    settings.bridge.autoClick = flag;
    applyConfig();
  }

  // 变招: the recommended move is banned (when legal and not the only move), or the ban lifted;
  // either way the bridge recommends again.
  function handleBanMoveToggle() {
    const game = runtime.value?.service.game ?? null;
    return toggleVariation({
      banned: state.banMove,
      firstMove: state.lastAnalysis?.move || null,
      legalMoves: game?.legalMoveTexts() ?? [],
      setBan: (move) => (state.banMove = move),
      reanalyze: async () => {
        if (state.isConnected && game) await runtime.value?.service.reanalyze(game);
      },
      warn: (text, error) => console.warn(text, error),
    });
  }

  function toggleAutoPlayRed() {
    state.autoPlayRed = !state.autoPlayRed;
    applyConfig();
  }

  function toggleAutoPlayBlack() {
    state.autoPlayBlack = !state.autoPlayBlack;
    applyConfig();
  }

  function adjustJieqiPool(letter: string, delta: number) {
    const outcome = view.adjustPool(letter, delta);
    if (outcome.ok && state.isConnected) runtime.value?.service.analyzeCurrent();
    return outcome;
  }

  // Connecting from a notice picks the mode first.
  async function connectAs(window: GameWindow, mode: '连线' | '观战') {
    settings.bridge.analysisMode = mode === '观战';
    settings.bridge.autoClick = mode === '连线';
    search.stopSearching();
    if (state.isConnected) await stopBridge(true);
    return connectToWindow(window, false);
  }

  // The view's start: a remembered window that is gone or minimised is forgotten.
  async function startView() {
    const remembered = settings.bridge.selectedWindow;
    if (remembered) {
      try {
        if ((await systemCommands.validateWindow(plainWindow(remembered))).minimized) clearSelection();
      } catch {
        clearSelection();
      }
    }
    try {
      const own = globalThis.document?.title;
      windows.value = (await systemCommands.getAltTabWindows()).filter((w) => w.title !== own);
    } catch (error) {
      console.warn('读取窗口列表失败', error);
    }
    discovery.start();
  }

  function leaveView() {
    search.stopSearching();
    search.stopHover();
    discovery.stop();
    return stopBridge(true);
  }

  // The board picker: the boards of the selected window, to choose the one to analyse.
  const picker = reactive({ open: false, busy: false, boards: [] as (BoardCandidate & { selected: boolean })[], message: '', chosen: 0 });

  async function listBoards() {
    const window = settings.bridge.selectedWindow as GameWindow | null;
    picker.message = '';
    if (!window) {
      picker.boards = [];
      picker.message = '先连到游戏窗口';
      return;
    }
    picker.busy = true;
    try {
      const answer = await detectionCommands.boardPicker({ hwnd: window.hwnd, options: { mode: variant(), format: 'board' } });
      const boards = ((answer?.boards ?? []) as unknown as BoardCandidate[]).slice().sort((a, b) => a.left - b.left || a.top - b.top);
      const saved = chooseBoard(boards, window.hwnd);
      const marked = settings.bridge.selectedBoard?.hwnd === window.hwnd;
      picker.boards = boards.map((b) => ({ ...b, selected: marked && b === saved }));
    } catch (error) {
      console.warn('选盘截图失败', error);
      picker.boards = [];
      picker.message = `窗口${windowName(window.title)}截图失败`;
    } finally {
      picker.busy = false;
    }
  }

  async function openPicker() {
    picker.open = true;
    await listBoards();
  }

  async function pickListedBoard(index: number) {
    const window = settings.bridge.selectedWindow as GameWindow | null;
    const board = picker.boards[index];
    if (!window || !board) return;
    try {
      await setBoard(window.hwnd, board);
      picker.chosen = index + 1;
      picker.open = false;
      if (state.isConnected) {
        await stopBridge(true);
        await connectToWindow(window, false);
      }
    } catch (error) {
      console.warn('棋盘切换失败', error);
      toast.error('棋盘切换失败');
    }
  }

  // The notices' buttons.
  const notices = {
    connect: (window: GameWindow, mode: '连线' | '观战') => connectAs(window, mode),
    stopNotifying() {
      settings.bridge.boardWindowNotify = false;
      discovery.close();
      toast.info('棋盘提醒已关闭可在连线设置中开启');
    },
    spectate: (window: GameWindow) => connectAs(window, '观战'),
    ignore: (hwnd: number) => discovery.ignore(hwnd),
    disconnect: () => stopBridge(),
    toggleMode: () => handleAnalysisModeToggle(),
    close: () => discovery.close(),
  };

  return {
    state, runtime, windows, notice: discovery.state, notices, leaveView, picker, openPicker, listBoards, pickListedBoard, searching: search.searching, toggleConnection, handleShortcut, startConnection, stopBridge, connectToWindow,
    connectAs, handleAnalysisModeToggle, handleAutoClickToggle, handleBanMoveToggle, toggleAutoPlayRed, toggleAutoPlayBlack,
    adjustJieqiPool, startView, pointerLeft: search.pointerLeft,
  };
}

export type GameController = ReturnType<typeof createGameController>;

let shared: GameController | null = null;

export function useGameController(): GameController {
  shared ??= createGameController();
  return shared;
}
