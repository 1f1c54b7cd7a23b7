import { call } from './call';

// The bridge holds one capture reference on the game window while it is connected.
export const captureCommands = {
  acquire: (hwnd: number) => call<null>('wgc_session_acquire', { hwnd }),
  release: (hwnd: number) => call<null>('wgc_session_release', { hwnd }),
};
