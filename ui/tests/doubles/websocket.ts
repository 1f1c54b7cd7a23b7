// A stand-in for a remote engine node's WebSocket: the test opens, refuses or drops the
// connection, answers the client's frames by script, and reads what the client sent.
import type { SocketLike } from '../../src/engine/channels';

export class SocketDouble implements SocketLike {
  readyState = 0;
  onopen: SocketLike['onopen'] = null;
  onmessage: SocketLike['onmessage'] = null;
  onclose: SocketLike['onclose'] = null;
  onerror: SocketLike['onerror'] = null;
  readonly sent: string[] = [];

  constructor(
    readonly url: string,
    private replies: Record<string, string[]> = {},
  ) {}

  accept() {
    this.readyState = 1;
    this.onopen?.({});
  }

  refuse() {
    this.readyState = 3;
    this.onerror?.({});
    this.onclose?.({});
  }

  // The node speaks on its own, a turn after the frame it answers.
  say(line: string) {
    this.onmessage?.({ data: line });
  }

  drop() {
    if (this.readyState === 3) return;
    this.readyState = 3;
    this.onclose?.({});
  }

  send(text: string) {
    if (this.readyState !== 1) throw new Error('WebSocket is not open');
    this.sent.push(text);
    const key = Object.keys(this.replies).find((k) => text === k || text.startsWith(`${k} `));
    for (const line of key ? this.replies[key] : []) setTimeout(() => this.say(line), 0);
  }

  close() {
    this.drop();
  }
}
