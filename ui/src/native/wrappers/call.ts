import { NativeChannel } from '../channel';

// Calls one command of the application; a failure rejects with an Error holding the application's
// error text. Only the wrappers of this folder call it.
export function call<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  return NativeChannel.invoke<T>(name, args);
}
