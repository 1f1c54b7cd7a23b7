// What the engine service needs of a channel to an engine: a process run by the application, a
// remote node, or the built-in engine.

export interface EngineOptionValue {
  name: string;
  value: string;
}

export interface EngineRecord {
  engineId: string;
  comm: 'process' | 'websocket' | 'js' | string;
  name: string;
  path?: string;
  node?: string;
  protocol?: string;
  variant?: string;
  launchArgs?: string;
  options?: EngineOptionValue[];
  author?: string;
  [member: string]: unknown;
}

export interface ProbedOption {
  paramName: string;
  type: string;
  default?: unknown;
  min?: number;
  max?: number;
  options?: string[];
}

export interface ProbeAnswer {
  name?: string;
  author?: string;
  options?: ProbedOption[];
  protocol?: string;
}

export interface StartAnswer {
  ok: boolean;
  message?: string | null;
  detectedProtocol?: string | null;
}

export interface EngineApi {
  list(): Promise<EngineRecord[]>;
  saveBatch(records: EngineRecord[]): Promise<EngineRecord[]>;
  probe(path: string): Promise<ProbeAnswer>;
  start(record: EngineRecord): Promise<StartAnswer>;
  send(line: string): Promise<unknown>;
  destroy(): Promise<unknown>;
  isAlive(): Promise<boolean>;
  onEngineEvent(handler: (line: string) => void): void;
  onDisconnect(handler: () => void): void;
}

export const BUILTIN_ENGINE_ID = 'builtin-js';

export function builtinRecord(name: string): EngineRecord {
  return { engineId: BUILTIN_ENGINE_ID, comm: 'js', name, variant: 'xq', protocol: 'uci' };
}
