// The engine service's channel: a process engine through the application's engine commands and
// "engine-output", a remote node over a WebSocket, or the built-in engine in the page. At most one
// of the last two is open, and while one is, it takes the lines instead of the process commands.
import { BUILTIN_ENGINE_NAME, BuiltinUciEngine } from '../packages/chess-engine/builtin';
import { BUILTIN_ENGINE_ID, builtinRecord, type EngineApi, type EngineRecord } from '../packages/chess-engine/front';
import { createLogger } from '../packages/chess-shared';
import { NativeChannel } from '../native/channel';
import { onEngineOutput } from '../native/events';
import { engineCommands } from '../native/wrappers';

export const BUILTIN_RECORD = builtinRecord(BUILTIN_ENGINE_NAME);
export const CONNECT_FAILED = '云引擎连接失败，请稍后重试';
const DROP_LINE = 'bestmove nobestmove';
const log = createLogger('Engine');

export interface SocketLike {
  readonly readyState: number;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: unknown) => void) | null;
  onerror: ((event: unknown) => void) | null;
  send(text: string): void;
  close(): void;
}

export interface LineEngine {
  send(line: string): void;
}

export interface ChannelDeps {
  commands: typeof engineCommands;
  onEngineOutput: (handler: (line: string) => void) => Promise<unknown>;
  // The setting `engineSearch.priority`.
  priority: () => string;
  socketUrl: (node: string) => string;
  openSocket: (url: string) => SocketLike;
  createBuiltin: (output: (line: string) => void) => LineEngine;
}

const SOCKET_OPEN = 1;

export function createEngineApi(deps: ChannelDeps): EngineApi {
  const handlers = new Set<(line: string) => void>();
  const disconnectHandlers = new Set<() => void>();
  let subscribed = false;
  let socket: SocketLike | null = null;
  let builtin: LineEngine | null = null;

  const deliver = (line: string) => handlers.forEach((h) => h(line));
  const greeting = (record: EngineRecord) => (record.protocol === 'ucci' ? 'ucci' : 'uci');

  function dropped(closed: SocketLike) {
    if (socket !== closed) return;
    socket = null;
    deliver(DROP_LINE);
    for (const handler of [...disconnectHandlers]) {
      try {
        handler();
      } catch (error) {
        log.error('云引擎断线通知处理失败', error);
      }
    }
  }

  function connect(record: EngineRecord): Promise<void> {
    return new Promise((resolve, reject) => {
      let opened = false;
      let ws: SocketLike;
      try {
        ws = deps.openSocket(deps.socketUrl(record.node ?? record.name));
      } catch {
        reject(new Error(CONNECT_FAILED));
        return;
      }
      ws.onopen = () => {
        opened = true;
        socket = ws;
        resolve();
      };
      ws.onmessage = (event) => typeof event.data === 'string' && socket === ws && deliver(event.data);
      ws.onerror = () => !opened && reject(new Error(CONNECT_FAILED));
      ws.onclose = () => (opened ? dropped(ws) : reject(new Error(CONNECT_FAILED)));
    });
  }

  function closeOpenChannel() {
    const ws = socket;
    socket = null;
    if (ws) {
      try {
        ws.send('quit');
      } catch {
        // The node may be gone already.
      }
      ws.close();
    }
    builtin?.send('quit');
    builtin = null;
  }

  return {
    async list() {
      const stored = await deps.commands.list();
      return [BUILTIN_RECORD, ...stored.filter((r) => r.engineId !== BUILTIN_ENGINE_ID)] as EngineRecord[];
    },
    async saveBatch(records) {
      return (await deps.commands.saveBatch(records.filter((r) => r.engineId !== BUILTIN_ENGINE_ID))) as EngineRecord[];
    },
    probe: (path) => deps.commands.probe(path),
    async start(record) {
      closeOpenChannel();
      if (record.comm === 'websocket') {
        await connect(record);
      } else if (record.comm === 'js') {
        builtin = deps.createBuiltin((line) => deliver(line));
      } else {
        return deps.commands.start(record as never, deps.priority());
      }
      // As the application does for a process engine: the greeting, then "isready".
      for (const line of [greeting(record), 'isready']) await this.send(line);
      return { ok: true, message: null, detectedProtocol: greeting(record) };
    },
    async send(line) {
      if (socket) return socket.send(line);
      if (builtin) return builtin.send(line);
      return deps.commands.send(line);
    },
    async destroy() {
      if (socket || builtin) return closeOpenChannel();
      return deps.commands.destroy();
    },
    async isAlive() {
      if (socket) return socket.readyState === SOCKET_OPEN;
      if (builtin) return true;
      return deps.commands.isAlive();
    },
    onEngineEvent(handler) {
      handlers.add(handler);
      if (subscribed) return;
      subscribed = true;
      deps.onEngineOutput(deliver).catch((error) => {
        subscribed = false;
        log.error('engine-output 监听失败', error);
      });
    },
    onDisconnect(handler) {
      disconnectHandlers.add(handler);
    },
  };
}

// The channel of the running interface.
export function defaultEngineApi(socketUrl: (node: string) => string, priority: () => string): EngineApi {
  return createEngineApi({
    commands: engineCommands,
    // Outside the desktop program only the built-in and remote engines speak.
    onEngineOutput: (handler) => (NativeChannel.available() ? onEngineOutput(handler) : Promise.resolve()),
    priority,
    socketUrl,
    openSocket: (url) => new WebSocket(url) as unknown as SocketLike,
    createBuiltin: (output) => new BuiltinUciEngine(output),
  });
}
