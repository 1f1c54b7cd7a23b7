// Windows, window state, capture sessions, clicks and timers, answered from the script.
import type { Args, FakeNative, Handler } from './types';


function matches(pattern: string, text: string): boolean {
  const regex = pattern.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.');
  return new RegExp(`^${regex}$`, 's').test(text);
}

function validate({ options }: Args, fake: FakeNative) {
  const { hwnd, title = '*', className = '*' } = options ?? {};
  const fits = (w: Args) => matches(title, w.title) && matches(className, w.className);
  const own = fake.script.windows.find((w) => w.hwnd === hwnd);
  const found = own && fits(own) ? own : fake.script.windows.find(fits);
  if (!found) throw '窗口不存在，请重新选择';
  return { hwnd: found.hwnd, title: found.title, className: found.className, minimized: !!found.minimized };
}

const ok = () => ({ ok: true });

export const systemHandlers: Record<string, Handler> = {
  os_get_windows: (_, fake) => structuredClone(fake.script.windows),
  os_get_alt_tab_windows: (_, fake) => structuredClone(fake.script.windows),
  os_get_window_at_mouse: (_, fake) => structuredClone(fake.script.windowAtMouse),
  os_get_window_icons: ({ hwnds }) => Object.fromEntries(hwnds.map((h: number) => [String(h), ''])),
  os_validate_window: validate,
  os_window_exists: ({ hwnd }, fake) => fake.script.windows.some((w) => w.hwnd === hwnd),
  os_is_elevated: () => false,
  os_is_window_elevated: () => false,
  os_capture_screen: ({ options }, fake) => {
    const failure = fake.script.screenFailures.shift();
    if (failure) throw failure;
    return { base64: fake.script.screens[options?.hwnd] ?? '' };
  },
  os_get_settings: () => ({ version: '1.1.0' }),
  os_get_install_dir: (_, fake) => fake.script.installDir,
  os_get_log_dir: (_, fake) => `${fake.script.installDir}/logs`,
  os_get_extra_resources: (_, fake) => fake.script.installDir,
  os_get_memory_total: (_, fake) => fake.script.memoryTotal,
  os_open_external: () => null,
  os_exit: () => null,
  // On the page's own timers, so fake timers of a test drive it.
  os_sleep: ({ ms }) => new Promise((resolve) => setTimeout(() => resolve(null), ms)),
  // A window whose size follows what the page sets; entering float mode notes its normal size.
  os_get_float_width: (_, fake) => fake.script.floatWidth,
  os_get_window_state: (_, fake) => structuredClone(fake.script.windowState),
  os_get_window_size: (_, fake) => structuredClone(fake.script.windowSize),
  os_set_window_size: ({ width, height }, fake) => {
    fake.script.windowSize = { width, height };
    return null;
  },
  os_save_window_state: ({ floatMode, floatBoardVisible }, fake) => {
    const state = fake.script.windowState;
    if (floatMode && !state.floatMode) Object.assign(state, { prevWidth: fake.script.windowSize.width, prevHeight: fake.script.windowSize.height });
    Object.assign(state, { floatMode, floatBoardVisible });
    return null;
  },
  os_set_always_on_top: () => null,
  os_write_clipboard: () => true,
  effect_restore_window: () => null,
  effect_login_window: () => null,
  effect_set_zoom_factor: () => null,
  wgc_session_acquire: () => null,
  wgc_session_release: () => null,
  detect_set_server: () => null,
  automation_clear_template_cache: ok,
  automation_has_message_box: () => false,
  automation_find_message_box: () => null,
  automation_click_message_box_button: () => ({ clicked: false }),
};
