// Background discovery: every 2 s, game windows found without asking are offered in a notice; while
// connected, the notice tells the mode and names other game windows. One run at a time.
import { reactive } from 'vue';
import { isIgnoredTitle, titleStrength, type GameWindow } from './window-rules';

export const DISCOVER_MS = 2000;
export const ICON_PX = 18;

export interface FoundWindow extends GameWindow {
  icon: string;
}

// A window's icon as an image address: the icon commands answer Base64 PNG text.
export const iconSource = (w: FoundWindow) => (w.icon ? (w.icon.startsWith('data:') ? w.icon : `data:image/png;base64,${w.icon}`) : '');

export type Notice =
  | { kind: 'discover'; title: string; windows: FoundWindow[] }
  | { kind: 'status'; title: string; detail: string; spectating: boolean; others: FoundWindow[] };

export interface DiscoveryDeps {
  enabled(): boolean;
  searching(): boolean;
  connected(): { hwnd: number; title: string } | null;
  spectating(): boolean;
  altTabWindows(): Promise<GameWindow[]>;
  showsBoard(hwnd: number, cooldown: boolean): Promise<boolean>;
  icons(hwnds: number[]): Promise<Record<string, string>>;
}

export function createDiscovery(deps: DiscoveryDeps) {
  const state = reactive({ notice: null as Notice | null, dismissed: false, statusHidden: false });
  const icons = new Map<number, string>();
  const ignored = new Set<number>();
  let lastHandles = '';
  let busy = false;
  let timer: ReturnType<typeof setInterval> | undefined;

  async function withIcons(windows: GameWindow[]): Promise<FoundWindow[]> {
    const missing = windows.map((w) => w.hwnd).filter((h) => !icons.has(h));
    if (missing.length) {
      let fetched: Record<string, string> = {};
      try {
        fetched = (await deps.icons(missing)) ?? {};
      } catch {
        fetched = {};
      }
      for (const hwnd of missing) icons.set(hwnd, fetched[String(hwnd)] ?? '');
    }
    return windows.map((w) => ({ hwnd: w.hwnd, title: w.title ?? '', className: w.className ?? '', icon: icons.get(w.hwnd) ?? '' }));
  }

  async function offer(open: GameWindow[]) {
    const strong = open.filter((w) => titleStrength(w.title) === 'strong');
    let found = strong;
    if (!found.length) {
      found = [];
      for (const w of open.filter((x) => titleStrength(x.title) === 'weak')) if (await deps.showsBoard(w.hwnd, true)) found.push(w);
    }
    if (!found.length) {
      if (state.notice?.kind === 'discover') state.notice = null;
      lastHandles = '';
      return;
    }
    const handles = found.map((w) => w.hwnd).sort((a, b) => a - b).join(',');
    if (handles === lastHandles && state.notice?.kind !== 'discover') return;
    lastHandles = handles;
    const windows = await withIcons(found);
    state.notice = { kind: 'discover', title: found[0].title || '发现棋盘窗口', windows };
  }

  async function report(connected: { hwnd: number; title: string }, open: GameWindow[]) {
    if (state.statusHidden) return;
    const others = open.filter((w) => titleStrength(w.title) === 'strong' && w.hwnd !== connected.hwnd && !ignored.has(w.hwnd));
    const spectating = deps.spectating();
    state.notice = {
      kind: 'status', title: `${connected.title} · ${spectating ? '观战中' : '连线中'}`,
      detail: spectating ? '观战模式·不自动走棋' : '连线模式·自动走棋', spectating, others: await withIcons(others),
    };
  }

  async function run() {
    if (busy || !deps.enabled() || state.dismissed || deps.searching()) return;
    busy = true;
    try {
      const open = (await deps.altTabWindows()).filter((w) => !isIgnoredTitle(w.title));
      const connected = deps.connected();
      if (connected) await report(connected, open);
      else await offer(open);
    } catch (error) {
      console.warn('发现棋盘窗口失败', error);
    } finally {
      busy = false;
    }
  }

  return {
    state,
    run,
    start() {
      timer ??= setInterval(() => void run(), DISCOVER_MS);
    },
    stop() {
      clearInterval(timer);
      timer = undefined;
    },
    ignore(hwnd: number) {
      ignored.add(hwnd);
      if (state.notice?.kind === 'status') state.notice.others = state.notice.others.filter((w) => w.hwnd !== hwnd);
    },
    // Closing: the "discover" notice ends discovery for the page's life, the "status" one hides it
    // until the next connection.
    close() {
      if (state.notice?.kind === 'discover') state.dismissed = true;
      else if (state.notice?.kind === 'status') state.statusHidden = true;
      state.notice = null;
    },
    connectionEnded() {
      if (state.notice?.kind === 'status') state.notice = null;
    },
    connectionStarted() {
      state.statusHidden = false;
      if (state.notice?.kind === 'discover') state.notice = null;
    },
  };
}
