import { call } from './call';

export interface EngineRecord {
  engineId: string;
  comm: string;
  name: string;
  path?: string;
  protocol?: string;
  [member: string]: unknown;
}

export interface EngineStartAnswer {
  ok: boolean;
  message: string | null;
  detectedProtocol: string | null;
}

// A "auto" priority asks less of small machines; the thread count counts as 8 when unknown.
export function enginePriority(priority: string, logicalProcessors: number | undefined): string {
  if (priority !== 'auto') return priority;
  return (logicalProcessors || 8) <= 4 ? 'idle' : 'below_normal';
}

function logicalProcessors(): number | undefined {
  return typeof navigator === 'undefined' ? undefined : navigator.hardwareConcurrency;
}

export const engineCommands = {
  list: () => call<EngineRecord[]>('engine_list'),
  saveBatch: (engines: EngineRecord[]) => call<EngineRecord[]>('engine_save_batch', { engines }),
  probe: (path: string) => call<Record<string, unknown>>('engine_probe', { path }),
  start: (engine: EngineRecord, priority: string) =>
    call<EngineStartAnswer>('engine_start', {
      engineConfig: { ...engine, priority: enginePriority(priority, logicalProcessors()) },
    }),
  send: (command: string) => call<{ ok: boolean }>('engine_send', { command }),
  isAlive: () => call<boolean>('engine_is_alive'),
  destroy: () => call<{ ok: boolean }>('engine_destroy'),
};
