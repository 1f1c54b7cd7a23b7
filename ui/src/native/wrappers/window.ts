import { call } from './call';

// The desktop shell's window service, for the page's own title bar.
export const windowCommands = {
  minimize: () => call<null>('plugin:window|minimize'),
  close: () => call<null>('plugin:window|close'),
};
