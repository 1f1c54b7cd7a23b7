// The live picture of a scheme's window: captured every 200 ms (the window looked up again at most
// every 1000 ms), on demand for the general scheme, and not taken while the user draws on it.
import { onBeforeUnmount, reactive } from 'vue';
import { pickedWindow, schemeWindow, type TitledWindow } from '../packages/chess-bridge';
import { systemCommands } from '../native/wrappers';
import { pictureSize, type Size } from './picture';

const REFRESH_MS = 200;
const LOOKUP_MS = 1000;

export interface PreviewTarget {
  general: boolean;
  title: string;
  className: string;
  // The window picked for the general scheme's preview.
  picked: string;
}

export function useLivePreview(target: () => PreviewTarget, holding: () => boolean) {
  const state = reactive({
    src: '' as string,
    size: null as Size | null,
    window: null as TitledWindow | null,
    failed: false,
  });
  let lookedUpAt = -Infinity;
  let running = false;

  async function lookUp() {
    const { general, title, className, picked } = target();
    const windows = await systemCommands.getWindows();
    lookedUpAt = Date.now();
    state.window = (general ? pickedWindow(windows, picked) : schemeWindow(windows, title, className)) ?? null;
  }

  // A forced refresh looks the window up again; a timed one only once a second.
  async function refresh(force = false) {
    if (running) return;
    running = true;
    try {
      if (force || !state.window || Date.now() - lookedUpAt >= LOOKUP_MS) await lookUp();
      if (!state.window) {
        state.src = '';
        state.size = null;
        return;
      }
      const { base64 } = await systemCommands.captureScreen(state.window.hwnd);
      if (holding()) return;
      state.src = `data:image/jpeg;base64,${base64}`;
      state.size = pictureSize(base64);
      state.failed = false;
    } catch (error) {
      if (!state.failed) console.warn('抓取窗口画面失败，已暂停实时预览', error);
      state.failed = true;
      state.window = null;
      state.src = '';
      state.size = null;
    } finally {
      running = false;
    }
  }

  // Timed refreshes run only while the preview is shown.
  let timer: ReturnType<typeof setInterval> | undefined;
  function run(on: boolean) {
    clearInterval(timer);
    if (!on) return;
    timer = setInterval(() => {
      if (!target().general && !holding()) void refresh();
    }, REFRESH_MS);
  }
  onBeforeUnmount(() => run(false));

  // What the preview shows in place of a picture.
  function placeholder(): string {
    const { general, title, picked } = target();
    if (state.failed) return '画面抓取失败，正在自动重试';
    if (general) return picked ? '窗口未打开' : '从下方选择对局窗口预览画面';
    if (!title) return '先在右边选目标窗口';
    return '窗口未打开';
  }

  return { state, refresh, run, placeholder };
}
