// Float mode: the main window shrinks to the title bar, a tool bar, the board (which can be hidden)
// and a status line beside the game client, and comes back to its normal size. The window keeps
// the saved sizes; this decides them and switches the modes.
import { nextTick, reactive } from 'vue';
import { systemCommands, windowCommands, windowEffectCommands } from '../native/wrappers';

export type WindowMode = 'normal' | 'float';

export interface WindowPreset {
  width: number;
  height: number;
  minWidth: number;
  maxWidth: number;
}

// The normal window of each layout; the height is fixed.
export const WINDOW_PRESETS: Record<string, WindowPreset> = {
  main: { width: 840, height: 668, minWidth: 500, maxWidth: 924 },
  'main-jieqi': { width: 916, height: 668, minWidth: 500, maxWidth: 1000 },
};
export const FLOAT_LIMITS = { minWidth: 280, maxWidth: 500, minHeight: 64, maxHeight: 660, defaultWidth: 400 };
// Board height over width.
export const BOARD_ASPECT = 1.1;
// The bars of the float layout, by their height when they are not there to be measured.
export const CHROME_PARTS = [
  { selector: '.title-bar', fallback: 36 },
  { selector: '[data-float="toolbar"]', fallback: 28 },
  { selector: '[data-float="status"]', fallback: 38 },
];

export function presetFor(variant: string, presets: Record<string, WindowPreset> = WINDOW_PRESETS): WindowPreset {
  const label = variant === 'jieqi' ? 'main-jieqi' : 'main';
  const preset = presets[label];
  if (!preset) throw new Error(`缺少窗口配置: ${label}`);
  return preset;
}

export function measureChrome(root: ParentNode = document): number {
  return CHROME_PARTS.reduce((sum, part) => {
    const height = (root.querySelector(part.selector) as HTMLElement | null)?.getBoundingClientRect().height;
    return sum + (height || part.fallback);
  }, 0);
}

// The board that fits an area of the float layout.
export function floatBoardSize(areaWidth: number, areaHeight: number) {
  const width = Math.max(0, Math.min(areaWidth, areaHeight / BOARD_ASPECT));
  return { width, height: Math.round(BOARD_ASPECT * width) };
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export interface FloatDeps {
  presets: Record<string, WindowPreset>;
  chrome: () => number;
  afterRender: () => Promise<void>;
}

export function createFloatWindow(deps: FloatDeps = { presets: WINDOW_PRESETS, chrome: () => measureChrome(), afterRender: () => nextTick() }) {
  const state = reactive({
    mode: 'normal' as WindowMode,
    floatBoardVisible: true,
    prevSize: null as { width: number; height: number } | null,
    pendingWidthChange: 0,
    floatBoard: { width: FLOAT_LIMITS.defaultWidth, height: Math.round(BOARD_ASPECT * FLOAT_LIMITS.defaultWidth) },
  });
  let generation = 0;
  const floating = () => state.mode === 'float';
  const preset = (variant: string) => presetFor(variant, deps.presets);

  const floatHeight = (width: number) => deps.chrome() + (state.floatBoardVisible ? Math.round(BOARD_ASPECT * width) : 0);

  async function saveState() {
    const chrome = floating() && state.floatBoardVisible ? deps.chrome() : 0;
    try {
      await systemCommands.saveWindowState(floating(), state.floatBoardVisible, chrome);
    } catch (error) {
      console.error('持久化窗口状态失败', error);
    }
  }

  async function setLimits(min: [number, number], max: [number, number]) {
    await windowCommands.setMinSize(...min);
    await windowCommands.setMaxSize(...max);
  }
  const floatLimits = () =>
    setLimits([FLOAT_LIMITS.minWidth, FLOAT_LIMITS.minHeight], [FLOAT_LIMITS.maxWidth, FLOAT_LIMITS.maxHeight]);
  const normalLimits = (p: WindowPreset) => setLimits([p.minWidth, p.height], [p.maxWidth, p.height]);

  async function readSavedState() {
    try {
      const saved = await systemCommands.getWindowState();
      if (saved.prevWidth && saved.prevHeight) state.prevSize = { width: saved.prevWidth, height: saved.prevHeight };
      return saved;
    } catch (error) {
      console.error('读取窗口状态失败', error);
      return null;
    }
  }

  async function start(variant: string) {
    const saved = await readSavedState();
    state.mode = saved?.floatMode ? 'float' : 'normal';
    state.floatBoardVisible = saved?.floatBoardVisible !== false;
    if (floating()) {
      await floatLimits();
      await saveState();
      return;
    }
    const p = preset(variant);
    await normalLimits(p);
    await systemCommands.setWindowSize(p.width, p.height);
  }

  async function enter() {
    state.mode = 'float';
    state.pendingWidthChange = 0;
    await deps.afterRender();
    // The window notes its normal size as it goes into float mode: before the float limits
    // shrink it, or the size kept would be the limit's.
    await saveState();
    await floatLimits();
    await readSavedState();
    let width = FLOAT_LIMITS.defaultWidth;
    try {
      const saved = await systemCommands.getFloatWidth();
      if (saved > 0) width = saved;
    } catch (error) {
      console.error('读取悬浮窗宽度失败:', error);
    }
    await systemCommands.setWindowSize(width, floatHeight(width));
  }

  async function leave(variant: string) {
    state.mode = 'normal';
    await saveState();
    const p = preset(variant);
    await normalLimits(p);
    if (state.prevSize) {
      const width = clamp(state.prevSize.width + state.pendingWidthChange, p.minWidth, p.maxWidth);
      await systemCommands.setWindowSize(width, p.height);
    } else {
      await windowEffectCommands.restoreWindow(variant === 'jieqi');
    }
    await normalLimits(p);
    state.prevSize = null;
    state.pendingWidthChange = 0;
  }

  async function toggle(variant: string) {
    if (floating()) await leave(variant);
    else await enter();
  }

  async function toggleBoard() {
    state.floatBoardVisible = !state.floatBoardVisible;
    if (!floating()) return saveState();
    await deps.afterRender();
    await saveState();
    const { width } = await systemCommands.getWindowSize();
    await systemCommands.setWindowSize(width, floatHeight(width));
  }

  // A newer switch started meanwhile cancels the rest of an older one.
  async function changeVariant(from: string, to: string) {
    const before = preset(from);
    const after = preset(to);
    const difference = after.width - before.width;
    if (floating()) {
      state.pendingWidthChange += difference;
      return;
    }
    const mine = ++generation;
    const { width } = await systemCommands.getWindowSize();
    if (mine !== generation) return;
    await systemCommands.setWindowSize(clamp(Math.round(width + difference), after.minWidth, after.maxWidth), after.height);
    if (mine !== generation) return;
    await normalLimits(after);
  }

  function observeBoardArea(width: number, height: number) {
    state.floatBoard = floatBoardSize(width, height);
  }

  return { state, start, enter, leave, toggle, toggleBoard, changeVariant, observeBoardArea, floatHeight };
}

let shared: ReturnType<typeof createFloatWindow> | undefined;

// The one controller of the page's window.
export function useFloatWindow() {
  shared ??= createFloatWindow();
  return shared;
}
