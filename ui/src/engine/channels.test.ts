// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../tests/fake-native';
import { fakeEngineApi } from '../../tests/doubles/engine-api';
import { EngineService, EngineStatus, type EngineRecord } from '../packages/chess-engine';
import { BUILTIN_RECORD, type ChannelDeps, type SocketLike } from './channels';
import { engineSockets, type EngineNodeScript } from '../../tests/doubles/engine-socket';

let fake: FakeNative;
let sockets: { url: string; readyState: number; node: { seen: string[] }; lose(): void }[];
beforeEach(() => {
  fake = createFakeNative({ engineReplies: { go: ['info depth 1 score cp 12 pv h2e2', 'info depth 2 score cp 15 pv h2e2 h9g7', 'bestmove h2e2 ponder h9g7'] } });
  window.tvShell = fake.shell;
  sockets = [];
});
afterEach(() => {
  delete window.tvShell;
  vi.restoreAllMocks();
});

function channel(extra: Partial<ChannelDeps> = {}, node: EngineNodeScript = {}) {
  const made = fakeEngineApi(extra, node);
  sockets = made.opened;
  return made.api;
}

const PROCESS: EngineRecord = { engineId: 'p1', comm: 'process', name: 'Pikafish', path: '/e/pika', protocol: 'uci', variant: 'xq' };
const REMOTE: EngineRecord = { engineId: 'cloud-节点 1', comm: 'websocket', name: '节点 1', node: '节点 1', protocol: 'uci', variant: 'jieqi' };
const engineCalls = () => fake.calls.filter(([name]) => name.startsWith('engine_'));

describe('engine channels', () => {
  it('heads the list with the built-in record and never saves it', async () => {
    fake.parts.engine = [PROCESS, { ...BUILTIN_RECORD, name: 'stale' }];
    const api = channel();
    expect(await api.list()).toEqual([BUILTIN_RECORD, PROCESS]);
    await api.saveBatch([BUILTIN_RECORD, PROCESS]);
    expect(fake.parts.engine).toEqual([PROCESS]);
  });

  it('runs a process engine session through the engine commands and "engine-output"', async () => {
    fake.parts.engine = [PROCESS];
    const service = new EngineService(channel());
    const output: string[] = [];
    service.events.on('output', (l) => output.push(l));
    await service.switchEngine('p1');
    const result = await service.search('F w', { depth: 6 });
    await service.destroy();
    expect(result).toMatchObject({ bestmove: 'h2e2', ponder: 'h9g7', score: { cp: 15 }, depth: 2, time: null });
    expect(result.infos.map((i) => i.pv)).toEqual(['h2e2', 'h2e2 h9g7']);
    expect(engineCalls()).toEqual([
      ['engine_list', {}],
      ['engine_start', { engineConfig: { ...PROCESS, priority: 'below_normal' } }],
      ['engine_is_alive', {}],
      ['engine_send', { command: 'position fen F w' }],
      ['engine_send', { command: 'go depth 6' }],
      ['engine_destroy', {}],
    ]);
    expect(output).toEqual(['id name FakeEngine', 'id author Tolvane', 'uciok', 'readyok',
      'info depth 1 score cp 12 pv h2e2', 'info depth 2 score cp 15 pv h2e2 h9g7', 'bestmove h2e2 ponder h9g7']);
  });

  it.each([
    [4, 'idle'],
    [8, 'below_normal'],
    [undefined, 'below_normal'],
  ])('starts with "auto" priority on %s threads as %s', async (threads, priority) => {
    vi.spyOn(navigator, 'hardwareConcurrency', 'get').mockReturnValue(threads as number);
    await channel({ priority: () => 'auto' }).start(PROCESS);
    expect(fake.calls.at(-1)).toEqual(['engine_start', { engineConfig: { ...PROCESS, priority } }]);
  });

  it('speaks to a remote node over its WebSocket, greeting it as the application greets a process', async () => {
    const api = channel({}, { replies: { go: ['info depth 3 score mate 2 pv a0a1 b0b1 a1a9', 'bestmove a0a1'] } });
    fake.parts.engine = [REMOTE];
    const service = new EngineService(api);
    await service.switchEngine(REMOTE.engineId);
    expect(await api.isAlive()).toBe(true);
    const result = await service.search('F w');
    expect(result.score).toEqual({ mate: 2 });
    expect(sockets[0].url).toBe('wss://svc.test/cloud/engine/%E8%8A%82%E7%82%B9%201');
    expect(sockets[0].node.seen).toEqual(['uci', 'isready', 'position fen F w', 'go']);
    expect(engineCalls().map(([n]) => n)).toEqual(['engine_list']);
    await service.destroy();
    expect(sockets[0].node.seen.at(-1)).toBe('quit');
    expect(await api.isAlive()).toBe(false);
    expect(engineCalls().at(-1)).toEqual(['engine_is_alive', {}]);
  });

  it('ends a search with no best move when the node drops, and tells the disconnect handlers', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const api = channel({}, { replies: { go: ['info depth 1 score cp 3 pv a0a1'] }, dropOn: 'go', dropAfterLines: 1 });
    fake.parts.engine = [REMOTE];
    const service = new EngineService(api);
    const told: string[] = [];
    api.onDisconnect(() => {
      throw new Error('boom');
    });
    api.onDisconnect(() => told.push('second'));
    await service.switchEngine(REMOTE.engineId);
    const search = service.search('F w');
    expect((await search).bestmove).toBeNull();
    expect(service.status).toBe(EngineStatus.IDLE);
    expect(told).toEqual(['second']);
    expect(error.mock.calls[0].slice(0, 2)).toEqual(['[Engine]', '云引擎断线通知处理失败']);
    expect(await api.isAlive()).toBe(false);
  });

  it('reports a node it cannot reach', async () => {
    const { WebSocket } = engineSockets();
    const api = channel({
      openSocket: (url) => {
        const socket = new WebSocket(url);
        queueMicrotask(() => socket.lose());
        return socket as unknown as SocketLike;
      },
    });
    await expect(api.start(REMOTE)).rejects.toThrow('云引擎连接失败，请稍后重试');
    fake.parts.engine = [REMOTE];
    await expect(new EngineService(api).switchEngine(REMOTE.engineId)).rejects.toThrow('云引擎连接失败，请稍后重试');
  });

  it('searches with the built-in engine in the page, the engine commands untouched', async () => {
    const api = channel();
    const service = new EngineService(api);
    await service.switchEngine(BUILTIN_RECORD.engineId);
    const result = await service.search('rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1', { depth: 3 });
    expect(result.bestmove).toMatch(/^[a-i]\d[a-i]\d$/);
    expect(result.depth).toBe(3);
    expect(service.lines.length).toBeGreaterThan(0);
    expect(await api.isAlive()).toBe(true);
    await service.destroy();
    expect(engineCalls().map(([n]) => n)).toEqual(['engine_list']);
  });

  it('closes the open node or built-in engine before starting another', async () => {
    const api = channel();
    await api.start(REMOTE);
    await api.start(BUILTIN_RECORD);
    expect(sockets[0].node.seen.at(-1)).toBe('quit');
    expect(sockets[0].readyState).toBeGreaterThanOrEqual(2);
    await api.start(PROCESS);
    await api.send('isready');
    expect(fake.calls.at(-1)).toEqual(['engine_send', { command: 'isready' }]);
  });
});
