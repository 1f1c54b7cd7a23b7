// The engine channel of the interface over FakeNative, with a listener of its own for each test and
// remote nodes answered by socket doubles.
import { createEngineApi, type ChannelDeps } from '../../src/engine/channels';
import { NativeChannel } from '../../src/native/channel';
import { engineCommands } from '../../src/native/wrappers';
import { BuiltinUciEngine } from '../../src/packages/chess-engine/builtin';
import { SocketDouble } from './websocket';

export function fakeEngineApi(extra: Partial<ChannelDeps> = {}, socketReplies: Record<string, string[]> = {}) {
  const sockets: SocketDouble[] = [];
  const api = createEngineApi({
    commands: engineCommands,
    onEngineOutput: (handler) => NativeChannel.listen<{ line: string }>('engine-output', (p) => handler(p.line)),
    priority: () => 'below_normal',
    socketUrl: (node) => `wss://svc.test/cloud/engine/${encodeURIComponent(node)}`,
    openSocket: (url) => {
      const socket = new SocketDouble(url, socketReplies);
      sockets.push(socket);
      setTimeout(() => socket.accept(), 0);
      return socket;
    },
    createBuiltin: (output) => new BuiltinUciEngine(output, { createWorker: null }),
    ...extra,
  });
  return { api, sockets };
}
