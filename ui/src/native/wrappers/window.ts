import { call } from './call';

// The desktop shell's window service, for the page's own title bar and the window's size limits.
export const windowCommands = {
  minimize: () => call<null>('plugin:window|minimize'),
  close: () => call<null>('plugin:window|close'),
  setMinSize: (width: number, height: number) => call<null>('plugin:window|set_min_size', { value: { width, height } }),
  setMaxSize: (width: number, height: number) => call<null>('plugin:window|set_max_size', { value: { width, height } }),
};
