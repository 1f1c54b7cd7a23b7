// A remote engine node behind a WebSocket: scripted UCI answers, and a connection that can drop in
// the middle of a search. `engineNode` is the node itself, used by the Vitest socket below and by
// the browser harness's WebSocket routing.
import { uciAnswer, type UciReplies } from './uci';

export interface EngineNodeScript {
  replies?: UciReplies;
  // The connection drops once a command starting with this word has been answered with
  // `dropAfterLines` of its lines (no bestmove follows).
  dropOn?: string;
  dropAfterLines?: number;
}

export function engineNode(script: EngineNodeScript = {}) {
  const seen: string[] = [];
  return {
    seen,
    // The lines sent back for one command, and whether the connection then drops.
    receive(command: string): { lines: string[]; drop: boolean } {
      seen.push(command);
      const lines = uciAnswer(script.replies ?? {}, command);
      const word = command.split(' ')[0];
      if (!script.dropOn || word !== script.dropOn) return { lines, drop: false };
      return { lines: lines.slice(0, script.dropAfterLines ?? 1), drop: true };
    },
  };
}

type Listener = (event: any) => void;

// The browser's WebSocket as far as the interface uses it, talking to engine nodes; install it with
// `vi.stubGlobal('WebSocket', sockets.WebSocket)`. Messages and closes arrive on later turns, as
// from a network.
export function engineSockets(script: EngineNodeScript = {}) {
  const opened: InstanceType<typeof FakeWebSocket>[] = [];
  class FakeWebSocket {
    static readonly CONNECTING = 0;
    static readonly OPEN = 1;
    static readonly CLOSING = 2;
    static readonly CLOSED = 3;
    readyState = FakeWebSocket.CONNECTING;
    onopen: Listener | null = null;
    onmessage: Listener | null = null;
    onerror: Listener | null = null;
    onclose: Listener | null = null;
    readonly node = engineNode(script);
    private listeners = new Map<string, Set<Listener>>();

    constructor(readonly url: string) {
      opened.push(this);
      setTimeout(() => {
        if (this.readyState !== FakeWebSocket.CONNECTING) return;
        this.readyState = FakeWebSocket.OPEN;
        this.fire('open', { type: 'open' });
      }, 0);
    }

    addEventListener(type: string, listener: Listener) {
      (this.listeners.get(type) ?? this.listeners.set(type, new Set()).get(type)!).add(listener);
    }

    removeEventListener(type: string, listener: Listener) {
      this.listeners.get(type)?.delete(listener);
    }

    send(data: string) {
      if (this.readyState !== FakeWebSocket.OPEN) throw new Error('WebSocket is not open');
      for (const command of String(data).split('\n').filter(Boolean)) {
        const { lines, drop } = this.node.receive(command.trim());
        setTimeout(() => {
          for (const line of lines) if (this.readyState === FakeWebSocket.OPEN) this.fire('message', { type: 'message', data: line });
          if (drop) this.lose();
        }, 0);
      }
    }

    close(code = 1000, reason = '') {
      if (this.readyState >= FakeWebSocket.CLOSING) return;
      this.readyState = FakeWebSocket.CLOSING;
      setTimeout(() => this.ended({ code, reason, wasClean: true }), 0);
    }

    // The network goes away: an error, then an unclean close.
    lose() {
      if (this.readyState >= FakeWebSocket.CLOSING) return;
      this.fire('error', { type: 'error' });
      this.ended({ code: 1006, reason: '', wasClean: false });
    }

    private ended(details: { code: number; reason: string; wasClean: boolean }) {
      this.readyState = FakeWebSocket.CLOSED;
      this.fire('close', { type: 'close', ...details });
    }

    private fire(type: string, event: object) {
      const handler = (this as unknown as Record<string, Listener | null>)[`on${type}`];
      handler?.call(this, event);
      for (const listener of [...(this.listeners.get(type) ?? [])]) listener.call(this, event);
    }
  }
  return { WebSocket: FakeWebSocket, opened };
}
