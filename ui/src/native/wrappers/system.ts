import { call } from './call';

export interface WindowRecord {
  hwnd: number;
  title: string;
  className: string;
  [member: string]: unknown;
}

export interface WindowState {
  floatMode: boolean;
  floatBoardVisible: boolean;
  prevWidth: number;
  prevHeight: number;
}

export const systemCommands = {
  getWindows: () => call<WindowRecord[]>('os_get_windows'),
  getAltTabWindows: () => call<WindowRecord[]>('os_get_alt_tab_windows'),
  getWindowAtMouse: () => call<WindowRecord & { isSelf: boolean; isDialog: boolean }>('os_get_window_at_mouse'),
  getWindowIcons: (hwnds: number[]) => call<Record<string, string>>('os_get_window_icons', { hwnds }),
  validateWindow: (options: { hwnd: number; title: string; className: string }) =>
    call<WindowRecord & { minimized: boolean }>('os_validate_window', { options }),
  isElevated: () => call<boolean>('os_is_elevated'),
  isWindowElevated: (hwnd: number) => call<boolean>('os_is_window_elevated', { hwnd }),
  captureScreen: (hwnd?: number) =>
    call<{ base64: string }>('os_capture_screen', { options: hwnd === undefined ? {} : { hwnd } }),
  getSettings: () => call<{ version: string }>('os_get_settings'),
  getInstallDir: () => call<string>('os_get_install_dir'),
  getLogDir: () => call<string>('os_get_log_dir'),
  getMemoryTotal: () => call<number>('os_get_memory_total'),
  openExternal: (url: string) => call<null>('os_open_external', { url }),
  sleep: (ms: number) => call<null>('os_sleep', { ms }),
  exit: () => call<null>('os_exit'),
  getFloatWidth: () => call<number>('os_get_float_width'),
  getWindowState: () => call<WindowState>('os_get_window_state'),
  getWindowSize: () => call<{ width: number; height: number }>('os_get_window_size'),
  setWindowSize: (width: number, height: number) => call<null>('os_set_window_size', { width, height }),
  saveWindowState: (floatMode: boolean, floatBoardVisible: boolean, chromeHeight: number) =>
    call<null>('os_save_window_state', { floatMode, floatBoardVisible, chromeHeight }),
  writeClipboard: (content: string) => call<boolean>('os_write_clipboard', { content }),
  getExtraResources: () => call<string>('os_get_extra_resources'),
  setAlwaysOnTop: (flag: boolean) => call<null>('os_set_always_on_top', { flag }),
};
