// The engine channel of the interface over FakeNative, with a listener of its own for each test,
// and remote nodes answered by the engine node sockets.
import { createEngineApi, type ChannelDeps, type SocketLike } from '../../src/engine/channels';
import { NativeChannel } from '../../src/native/channel';
import { engineCommands } from '../../src/native/wrappers';
import { BuiltinUciEngine } from '../../src/packages/chess-engine/builtin';
import { engineSockets, type EngineNodeScript } from './engine-socket';

export function fakeEngineApi(extra: Partial<ChannelDeps> = {}, node: EngineNodeScript = {}) {
  const sockets = engineSockets(node);
  const api = createEngineApi({
    commands: engineCommands,
    onEngineOutput: (handler) => NativeChannel.listen<{ line: string }>('engine-output', (p) => handler(p.line)),
    priority: () => 'below_normal',
    socketUrl: (name) => `wss://svc.test/cloud/engine/${encodeURIComponent(name)}`,
    openSocket: (url) => new sockets.WebSocket(url) as unknown as SocketLike,
    createBuiltin: (output) => new BuiltinUciEngine(output, { createWorker: null }),
    ...extra,
  });
  return { api, opened: sockets.opened };
}
