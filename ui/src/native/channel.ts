// The one module that touches the desktop shell's script interface, `window.tvShell`.

export type Unlisten = () => Promise<void>;

interface ShellEvent {
  event: string;
  id: number;
  payload: unknown;
}

export interface TvShell {
  invoke(name: string, args?: unknown): Promise<unknown>;
  listen(event: string, handler: (event: ShellEvent) => void): Promise<() => Promise<unknown>>;
  emit(event: string, payload?: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    tvShell?: TvShell;
  }
}

const UNKNOWN_ERROR = '未知错误';

// The shell rejects with the error's text; anything else that arrives is made into an Error too.
export function toError(reason: unknown): Error {
  if (reason instanceof Error) return reason;
  if (typeof reason === 'string') return new Error(reason || UNKNOWN_ERROR);
  if (reason == null) return new Error(UNKNOWN_ERROR);
  if (typeof reason === 'object') {
    const message = (reason as { message?: unknown }).message;
    if (typeof message === 'string' && message) return new Error(message);
    try {
      return new Error(JSON.stringify(reason));
    } catch {
      return new Error(UNKNOWN_ERROR);
    }
  }
  return new Error(String(reason));
}

function shell(): TvShell {
  const api = window.tvShell;
  if (!api) throw new Error('桌面程序接口不可用');
  return api;
}

async function call<T>(run: (api: TvShell) => Promise<T>): Promise<T> {
  try {
    return await run(shell());
  } catch (reason) {
    throw toError(reason);
  }
}

export const NativeChannel = {
  // Whether the page runs inside the desktop program.
  available(): boolean {
    return typeof window !== 'undefined' && !!window.tvShell;
  },

  invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
    return call((api) => api.invoke(name, args) as Promise<T>);
  },

  // Calls the handler with each event's payload until the returned function is called.
  listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<Unlisten> {
    return call(async (api) => {
      const stop = await api.listen(event, (e) => handler(e.payload as T));
      return async () => {
        try {
          await stop();
        } catch (reason) {
          throw toError(reason);
        }
      };
    });
  },

  emit(event: string, payload?: unknown): Promise<void> {
    return call(async (api) => {
      await api.emit(event, payload);
    });
  },
};
