// The application's events that the interface listens to.
import { NativeChannel, type Unlisten } from './channel';

export interface UpdaterProgress {
  status: string;
  desc: string;
  percentNumber: number;
  totalSize?: number;
  transferredSize?: number;
  path?: string;
}

type LineHandler = (line: string) => void;

// "engine-output": one native listener, made with the first subscriber, hands every line to all.
const lineHandlers = new Set<LineHandler>();
let engineListener: Promise<Unlisten> | undefined;

export async function onEngineOutput(handler: LineHandler): Promise<() => void> {
  lineHandlers.add(handler);
  engineListener ??= NativeChannel.listen<{ line: string }>('engine-output', (payload) => {
    for (const each of [...lineHandlers]) each(payload.line);
  }).catch((error) => {
    engineListener = undefined;
    throw error;
  });
  await engineListener;
  return () => lineHandlers.delete(handler);
}

// The progress payload arrives as an object or as its JSON text.
export function readUpdaterProgress(payload: unknown): UpdaterProgress | null {
  let value = payload;
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value);
    } catch {
      return null;
    }
  }
  return value && typeof value === 'object' ? (value as UpdaterProgress) : null;
}

export function onUpdaterProgress(handler: (progress: UpdaterProgress) => void): Promise<Unlisten> {
  return NativeChannel.listen('app_updater', (payload) => {
    const progress = readUpdaterProgress(payload);
    if (progress) handler(progress);
    else console.error('[Updater] Failed to parse update message:', payload);
  });
}

// Paths handed over at start or by a later launch.
export function onFileOpened(handler: (paths: string[]) => void): Promise<Unlisten> {
  return NativeChannel.listen<string[]>('file-opened', handler);
}

// The Ctrl+F5 global shortcut.
export function onBridgeToggle(handler: () => void): Promise<Unlisten> {
  return NativeChannel.listen('bridge-toggle', () => handler());
}
