import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createChessDb } from '../../src/remote/chessdb';
import { CloudRecordsService } from '../../src/remote/cloud-records';
import { createServiceClient } from '../../src/remote/service';
import { engineSockets } from './engine-socket';
import { httpDouble } from './http';
import { serviceDoubles } from './services';
import { uciAnswer } from './uci';

describe('scripted UCI engine', () => {
  it.each([
    ['go depth 9', ['bestmove h2e2']],
    ['go depth 9 searchmoves b2e2', ['bestmove b2e2']],
    ['gone', []],
  ])('answers %j with the lines of its longest key', (command, lines) => {
    const replies = { 'go depth 9 searchmoves': ['bestmove b2e2'], go: ['bestmove h2e2'] };
    expect(uciAnswer(replies, command)).toEqual(lines);
  });
});

describe('engine node socket', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  // A socket to a node with `script`, and everything it reports.
  async function connect(script: Parameters<typeof engineSockets>[0]) {
    const { WebSocket, opened } = engineSockets(script);
    const socket = new WebSocket('wss://svc.test/cloud/engine/n1');
    const events: string[] = [];
    socket.onmessage = (e) => events.push(`line ${e.data}`);
    socket.addEventListener('error', () => events.push('error'));
    socket.addEventListener('close', (e) => events.push(`close ${e.code} ${e.wasClean}`));
    socket.onopen = () => events.push('open');
    await vi.advanceTimersByTimeAsync(0);
    return { socket, events, opened };
  }

  it('answers the scripted lines of each command', async () => {
    const { socket, events, opened } = await connect({ replies: { go: ['info depth 9 score cp 40 pv b2e2', 'bestmove b2e2'] } });
    socket.send('uci');
    socket.send('go depth 9');
    socket.send('ponderhit');
    await vi.advanceTimersByTimeAsync(0);
    expect(events).toEqual(['open', 'line id name FakeEngine', 'line id author Tolvane', 'line uciok',
      'line info depth 9 score cp 40 pv b2e2', 'line bestmove b2e2']);
    expect(opened[0].node.seen).toEqual(['uci', 'go depth 9', 'ponderhit']);
    socket.close();
    await vi.advanceTimersByTimeAsync(0);
    expect(events.at(-1)).toBe('close 1000 true');
  });

  it('drops in the middle of a search: no bestmove, an error, an unclean close', async () => {
    const { socket, events } = await connect({ dropOn: 'go', dropAfterLines: 1 });
    socket.send('isready');
    socket.send('go infinite');
    await vi.advanceTimersByTimeAsync(0);
    expect(events).toEqual(['open', 'line readyok', 'line info depth 1 score cp 12 pv h2e2', 'error', 'close 1006 false']);
    expect(socket.readyState).toBe(3);
    expect(() => socket.send('stop')).toThrow('WebSocket is not open');
  });
});

describe('service doubles', () => {
  const records = [
    { manualName: '中炮对屏风马', sectionName: 'a', fen: 'f1', createdAt: '2026-01-02' },
    { manualName: '仙人指路', sectionName: 'b', fen: 'f2', createdAt: '2026-03-01' },
    { manualName: '中炮过河车', sectionName: 'c', fen: 'f3', createdAt: '2026-02-01' },
  ];

  it('pages, sorts newest first, filters and returns the asked fields of the cloud records', async () => {
    const { routes } = serviceDoubles({ records: [...records, ...Array.from({ length: 30 }, (_, i) => ({ manualName: `Game ${i}`, createdAt: '2025' }))] });
    const client = new CloudRecordsService('https://svc.test', httpDouble(routes).adapter);
    const first = await client.page({ page: 1 });
    expect([first.list.length, first.total]).toEqual([24, 33]);
    expect(first.list.slice(0, 3).map((r) => r.manualName)).toEqual(['仙人指路', '中炮过河车', '中炮对屏风马']);
    expect((await client.page({ page: 2 })).list).toHaveLength(9);
    const found = await client.page({ page: 1, search: 'game 1' });
    expect(found.list.map((r) => r.manualName)).toEqual(['Game 1', ...Array.from({ length: 10 }, (_, i) => `Game ${10 + i}`)]);
    expect(Object.keys((await client.page({ page: 1, search: '中炮' })).list[0]).sort()).toEqual(['createdAt', 'fen', 'id', 'manualName', 'sectionName']);
  });

  it.each([
    ['nodes', { nodes: [{ name: 'n1', variant: 'jieqi' }] }, (c: ReturnType<typeof createServiceClient>) => c.engineNodes(), [{ name: 'n1', variant: 'jieqi' }]],
    ['contacts', { contacts: { qqGroup: '1' } }, (c: ReturnType<typeof createServiceClient>) => c.contactValues(), { qqGroup: '1' }],
  ])('answers the %s', async (_, world, ask, wanted) => {
    const client = createServiceClient('https://svc.test', httpDouble(serviceDoubles(world).routes).adapter);
    expect(await ask(client)).toEqual(wanted);
  });

  it('fails the cloud records with the scripted status', async () => {
    const client = new CloudRecordsService('https://svc.test', httpDouble(serviceDoubles({ recordsStatus: 502 }).routes).adapter);
    await expect(client.page({ page: 1 })).rejects.toThrow('云棋谱服务响应异常(502)');
  });

  it('answers the cloud database with NULs, and late', async () => {
    const db = (delayMs?: number) => createChessDb('https://db.test', httpDouble(serviceDoubles({ chessdb: { answer: 'move:h2e2\0\0', delayMs } }).routes).adapter);
    expect(await db().queryBest('fen')).toBe('move:h2e2');
    vi.useFakeTimers();
    const late = expect(db(6000).queryBest('fen')).rejects.toThrow('timeout of 5000ms exceeded');
    await vi.advanceTimersByTimeAsync(5000);
    await late;
    vi.useRealTimers();
  });

  it('keeps each event batch and answers as scripted', () => {
    const { routes, batches } = serviceDoubles({ eventAnswers: [{ status: 429 }, 'lost', { status: 200, ok: false }] });
    const post = (n: number) => routes['POST /api/event-logs/batch']({ method: 'POST', url: '/api/event-logs/batch', params: {}, body: JSON.stringify({ machineId: 'm', events: [{ type: `e${n}` }] }) });
    expect([post(1), post(2), post(3), post(4)]).toEqual([{ status: 429, data: {} }, 'lost', { status: 200, data: { ok: false } }, { status: 200, data: { ok: true } }]);
    expect(batches.map((b) => b.events[0].type)).toEqual(['e1', 'e3', 'e4']);
  });
});
