import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative, type FakeScript } from '../../tests/fake-native';
import { createFloatWindow, floatBoardSize, presetFor, WINDOW_PRESETS } from './float-window';

let fake: FakeNative;
const CHROME = 36 + 28 + 38;

function controller(script: Partial<FakeScript> = {}) {
  fake = createFakeNative(script);
  window.tvShell = fake.shell;
  return createFloatWindow({ presets: WINDOW_PRESETS, chrome: () => CHROME, afterRender: () => Promise.resolve() });
}

const calls = (name: string) => fake.calls.filter(([n]) => n === name).map(([, a]) => a);
const lastLimits = () => ({ min: calls('plugin:window|set_min_size').at(-1)!.value, max: calls('plugin:window|set_max_size').at(-1)!.value });

beforeEach(() => {
  vi.stubGlobal('window', globalThis);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('float mode', () => {
  it('leaves at 916 after a switch from xiangqi to Jieqi while floating, from a saved normal size of 840', async () => {
    const float = controller({ windowSize: { width: 840, height: 668 } });
    await float.enter();
    expect(fake.script.windowState.prevWidth).toBe(840);
    await float.changeVariant('xq', 'jieqi');
    await float.leave('jieqi');
    expect(fake.script.windowSize).toEqual({ width: 916, height: 668 });
    expect(lastLimits()).toEqual({ min: { width: 500, height: 668 }, max: { width: 1000, height: 668 } });
    expect(calls('effect_restore_window')).toEqual([]);
  });

  it('keeps the normal size when the float limits shrink the window at once, as a window manager does', async () => {
    const float = controller({ windowSize: { width: 916, height: 668 } });
    const invoke = fake.shell.invoke;
    fake.shell.invoke = async (name, args) => {
      const answer = await invoke(name, args);
      if (name === 'plugin:window|set_max_size') {
        const { width, height } = (args as { value: { width: number; height: number } }).value;
        const size = fake.script.windowSize;
        fake.script.windowSize = { width: Math.min(size.width, width), height: Math.min(size.height, height) };
      }
      return answer;
    };
    await float.enter();
    expect(fake.script.windowState).toMatchObject({ prevWidth: 916, prevHeight: 668 });
    await float.leave('jieqi');
    expect(fake.script.windowSize).toEqual({ width: 916, height: 668 });
  });

  it('without a saved normal size asks the window to restore its Jieqi size', async () => {
    const float = controller({ windowState: { floatMode: true, floatBoardVisible: true, prevWidth: null, prevHeight: null } });
    await float.start('jieqi');
    expect(float.state.mode).toBe('float');
    await float.leave('jieqi');
    expect(calls('effect_restore_window')).toEqual([{ jieqi: true }]);
  });

  it.each([
    // saved float width, window width
    [0, 400],
    [350, 350],
  ])('a saved float width of %i opens the float window %i wide', async (saved, width) => {
    const float = controller({ floatWidth: saved });
    await float.enter();
    expect(fake.script.windowSize).toEqual({ width, height: CHROME + Math.round(1.1 * width) });
    expect(lastLimits()).toEqual({ min: { width: 280, height: 64 }, max: { width: 500, height: 660 } });
    expect(calls('os_save_window_state').at(-1)).toEqual({ floatMode: true, floatBoardVisible: true, chromeHeight: CHROME });
  });

  it('with the board hidden the float window is the chrome alone and saves chrome height 0', async () => {
    const float = controller({ floatWidth: 380 });
    await float.enter();
    await float.toggleBoard();
    expect(fake.script.windowSize).toEqual({ width: 380, height: CHROME });
    expect(calls('os_save_window_state').at(-1)).toEqual({ floatMode: true, floatBoardVisible: false, chromeHeight: 0 });
    await float.toggleBoard();
    expect(fake.script.windowSize).toEqual({ width: 380, height: CHROME + 418 });
  });

  it('in normal mode hiding the board only saves the state', async () => {
    const float = controller();
    await float.toggleBoard();
    expect(calls('os_save_window_state')).toEqual([{ floatMode: false, floatBoardVisible: false, chromeHeight: 0 }]);
    expect(calls('os_set_window_size')).toEqual([]);
  });

  it('two quick variant switches in normal mode: the older stops, the last sets its width and limits', async () => {
    const float = controller({ windowSize: { width: 900, height: 668 } });
    const first = float.changeVariant('jieqi', 'xq');
    const second = float.changeVariant('xq', 'jieqi');
    await Promise.all([first, second]);
    expect(calls('os_set_window_size')).toEqual([{ width: 976, height: 668 }]);
    expect(lastLimits()).toEqual({ min: { width: 500, height: 668 }, max: { width: 1000, height: 668 } });
    expect(calls('plugin:window|set_min_size')).toHaveLength(1);
  });

  it('starts in normal mode at the variant preset with its limits', async () => {
    const float = controller();
    await float.start('jieqi');
    expect(fake.script.windowSize).toEqual({ width: 916, height: 668 });
    expect(lastLimits()).toEqual({ min: { width: 500, height: 668 }, max: { width: 1000, height: 668 } });
  });

  it.each([
    ['os_get_window_state', '读取窗口状态失败', (f: ReturnType<typeof createFloatWindow>) => f.start('jieqi')],
    ['os_save_window_state', '持久化窗口状态失败', (f: ReturnType<typeof createFloatWindow>) => f.toggleBoard()],
    ['os_get_float_width', '读取悬浮窗宽度失败:', (f: ReturnType<typeof createFloatWindow>) => f.enter()],
  ])('a failing %s is logged as "%s" and the switch goes on', async (command, text, run) => {
    const float = controller();
    const invoke = fake.shell.invoke;
    fake.shell.invoke = (name, args) => (name === command ? Promise.reject(new Error('窗口服务不可用')) : invoke(name, args));
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await run(float);
    expect(error).toHaveBeenCalledWith(text, new Error('窗口服务不可用'));
  });

  it('names a missing window preset, and fits the float board to its area', () => {
    expect(() => presetFor('jieqi', { main: WINDOW_PRESETS.main })).toThrow('缺少窗口配置: main-jieqi');
    expect(floatBoardSize(400, 600)).toEqual({ width: 400, height: 440 });
    expect(floatBoardSize(400, 330)).toEqual({ width: 300, height: 330 });
  });
});
