// Finding the game window: scans of the open windows for one showing a board, and the window under
// the pointer. Each timer skips a tick while its previous run is still going.
import { ref } from 'vue';
import { isIgnoredTitle, titleStrength, type GameWindow } from './window-rules';

export const SCAN_MS = 3000;
export const HOVER_HOLD_MS = 5000;
export const HOVER_MS = 400;
export const BOARDLESS_COOLDOWN_MS = 60000;

export interface WindowSearchDeps {
  altTabWindows(): Promise<GameWindow[]>;
  windowAtMouse(): Promise<(GameWindow & { isSelf?: boolean }) | null>;
  probe(hwnd: number): Promise<boolean>;
  connect(window: GameWindow): Promise<unknown>;
  disconnect(): Promise<unknown>;
  connectedHwnd(): number | null;
  schemeHasTitle(): boolean;
  warn(text: string): void;
  info(text: string): void;
  now(): number;
}

export function createWindowSearch(deps: WindowSearchDeps) {
  const withBoard = new Set<number>();
  const boardless = new Map<number, number>();
  const searching = ref(false);
  let scanTimer: ReturnType<typeof setInterval> | undefined;
  let hoverTimer: ReturnType<typeof setInterval> | undefined;
  let scanBusy = false;
  let hoverBusy = false;
  let lastHovered: number | null = null;
  let lastHoverPick = -Infinity;

  async function showsBoard(hwnd: number, cooldown: boolean) {
    if (withBoard.has(hwnd)) return true;
    const probed = boardless.get(hwnd);
    if (cooldown && probed !== undefined && deps.now() - probed < BOARDLESS_COOLDOWN_MS) return false;
    let seen = false;
    try {
      seen = !!(await deps.probe(hwnd));
    } catch {
      seen = false;
    }
    if (seen) withBoard.add(hwnd);
    // A pointed-at window is probed whenever asked; only the scans keep to their own rhythm.
    else if (cooldown) boardless.set(hwnd, deps.now());
    return seen;
  }

  // Strong titles first, then weak ones; a scheme without a title also tries the other open windows.
  function candidates(windows: GameWindow[]) {
    const open = windows.filter((w) => !isIgnoredTitle(w.title));
    const of = (kind: string) => open.filter((w) => titleStrength(w.title) === kind);
    const rest = deps.schemeHasTitle() ? [] : of('none').filter((w) => !w.minimized);
    return [...of('strong'), ...of('weak'), ...rest];
  }

  async function scan() {
    if (scanBusy || !searching.value) return;
    scanBusy = true;
    try {
      const list = candidates(await deps.altTabWindows());
      const cooldown = !deps.schemeHasTitle();
      for (const window of list) {
        if (!searching.value) return;
        if (!(await showsBoard(window.hwnd, cooldown))) continue;
        // The user just pointed at a window: that choice is given time before a scan overrides it.
        if (deps.now() - lastHoverPick < HOVER_HOLD_MS) return;
        stopSearching();
        await deps.connect(window);
        return;
      }
    } catch (error) {
      console.warn('扫描窗口失败', error);
    } finally {
      scanBusy = false;
    }
  }

  // The pointer picks a window only while searching or connected: a look that was under way when
  // the user disconnected must not connect the window under the pointer again.
  const pointerPicks = () => searching.value || deps.connectedHwnd() !== null;

  async function hover() {
    if (hoverBusy || !pointerPicks()) return;
    hoverBusy = true;
    try {
      const window = await deps.windowAtMouse();
      if (!pointerPicks() || !window || window.isSelf || window.hwnd === lastHovered || isIgnoredTitle(window.title)) return;
      if (window.hwnd === deps.connectedHwnd()) return;
      lastHovered = window.hwnd;
      lastHoverPick = deps.now();
      const seen = await showsBoard(window.hwnd, false);
      if (!pointerPicks()) return;
      if (seen) {
        stopSearching();
        if (deps.connectedHwnd() !== null) await deps.disconnect();
        await deps.connect(window);
      } else if (searching.value) {
        deps.warn(`窗口「${window.title || '未命名窗口'}」未检测到棋盘`);
      }
    } catch (error) {
      console.warn('读取指针下窗口失败', error);
    } finally {
      hoverBusy = false;
    }
  }

  function startHover() {
    hoverTimer ??= setInterval(() => void hover(), HOVER_MS);
  }

  function stopHover() {
    clearInterval(hoverTimer);
    hoverTimer = undefined;
    lastHovered = null;
  }

  function startSearching(withScans: boolean) {
    searching.value = true;
    deps.info('正在找棋盘窗口，点窗口也能连');
    startHover();
    if (withScans && scanTimer === undefined) {
      scanTimer = setInterval(() => void scan(), SCAN_MS);
      void scan();
    }
  }

  function stopSearching() {
    searching.value = false;
    clearInterval(scanTimer);
    scanTimer = undefined;
  }

  return {
    searching,
    startSearching,
    stopSearching,
    startHover,
    stopHover,
    showsBoard,
    // Leaving the window is also a moment the pointer may point at the game.
    pointerLeft: () => void hover(),
  };
}
