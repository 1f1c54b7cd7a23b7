import { afterEach, describe, expect, it, vi } from 'vitest';
import { EngineStatus } from '../status';
import type { EngineApi, EngineRecord, StartAnswer } from './engine-api';
import { EngineService, type EngineSearchResult } from './engine-service';

const RECORDS: EngineRecord[] = [
  { engineId: 'u', comm: 'process', name: 'U', protocol: 'uci' },
  { engineId: 'c', comm: 'process', name: 'C', protocol: 'ucci' },
];

// A channel whose engine answers each command that starts with a key with its lines, a turn later.
function scripted(replies: Record<string, string[]> = {}) {
  const sent: string[] = [];
  const handlers: ((line: string) => void)[] = [];
  const state = { alive: false, starts: 0, failSend: false, startAnswer: { ok: true } as StartAnswer };
  const emit = (line: string) => handlers.forEach((h) => h(line));
  const api: EngineApi = {
    list: async () => RECORDS,
    saveBatch: async (r) => r,
    probe: async () => ({}),
    start: async () => {
      state.starts++;
      state.alive = state.startAnswer.ok;
      return state.startAnswer;
    },
    send: async (line) => {
      if (!state.alive || state.failSend) throw new Error('引擎未运行');
      sent.push(line);
      const key = Object.keys(replies).find((k) => line === k || line.startsWith(`${k} `));
      for (const reply of key ? replies[key] : []) setTimeout(() => emit(reply), 0);
    },
    destroy: async () => void (state.alive = false),
    isAlive: async () => state.alive,
    onEngineEvent: (h) => void handlers.push(h),
    onDisconnect: () => {},
  };
  return { api, sent, state, emit };
}

const GO = ['info depth 1 score cp 12 pv h2e2', 'info depth 2 score cp 20 pv h2e2 h9g7', 'bestmove h2e2 ponder h9g7'];
const turn = () => new Promise((r) => setTimeout(r, 0));

async function started(replies: Record<string, string[]> = { go: GO }, id = 'u') {
  const channel = scripted(replies);
  const service = new EngineService(channel.api);
  await service.switchEngine(id);
  return { ...channel, service };
}

afterEach(() => vi.useRealTimers());

describe('engine service', () => {
  it('searches in the protocol order and resolves with the last main line', async () => {
    const { service, sent } = await started();
    const statuses: string[] = [];
    service.events.on('statusChange', (s) => statuses.push(s));
    const result = await service.search('F w', { depth: 8, multipv: 2, moves: ['a0a1'] });
    expect(sent).toEqual(['setoption name MultiPV value 2', 'position fen F w moves a0a1', 'go depth 8']);
    expect(result).toEqual({ bestmove: 'h2e2', ponder: 'h9g7', score: { cp: 20 }, depth: 2, time: null, infos: service.infoDetails });
    expect(result.infos.map((i) => i.depth)).toEqual([1, 2]);
    expect(statuses).toEqual([EngineStatus.SEARCHING, EngineStatus.IDLE]);
    expect([service.bestMove, service.lastPonderMove, service.searchFen]).toEqual(['h2e2', 'h9g7', 'F w']);
    expect(service.lines.map((l) => [l.move, l.score, l.depth])).toEqual([['h2e2', 20, 2]]);
    expect(service.lastInfo).toMatchObject({ searchFen: 'F w', pvMoves: ['h2e2', 'h9g7'], pvFirstMove: 'h2e2' });
    await service.search('F w', { multipv: 2 });
    expect(sent.slice(3)).toEqual(['position fen F w', 'go']);
  });

  it('lets multipv 2 and 3 update the lines but never lastInfo', async () => {
    const { service } = await started({
      go: ['info depth 4 multipv 1 score cp 30 pv a', 'info depth 4 multipv 2 score cp 10 pv b', 'info depth 4 multipv 3 score cp 50 pv c', 'bestmove a'],
    });
    const seen: unknown[] = [];
    service.events.on('analysisInfo', (info) => info && seen.push(info.multipv));
    const result = await service.search('F w', { multipv: 3 });
    expect(seen).toEqual([1, 2, 3]);
    expect(service.lastInfo?.pv).toBe('a');
    expect(result.score).toEqual({ cp: 30 });
    expect(service.lines.map((l) => l.move)).toEqual(['c', 'a', 'b']);
  });

  it('cancels a running search for a new one; the stopped search\'s bestmove emits nothing', async () => {
    const { service, sent } = await started({ 'go infinite': [], stop: ['bestmove x1x2'], 'go depth': GO });
    const best: EngineSearchResult[] = [];
    service.events.on('bestMove', (r) => best.push(r));
    const first = service.search('A w', { infinite: true });
    await turn();
    const second = service.search('B w', { depth: 3 });
    expect(await first).toEqual({ bestmove: null, ponder: null, score: null, depth: null, time: null, infos: [] });
    expect((await second).bestmove).toBe('h2e2');
    expect(sent).toEqual(['position fen A w', 'go infinite', 'stop', 'position fen B w', 'go depth 3']);
    expect(best.map((r) => r.bestmove)).toEqual(['h2e2']);
  });

  it('never tells a UCCI engine of a new game or a MultiPV count', async () => {
    const { service, sent } = await started({ go: ['bestmove a'] }, 'c');
    expect(service.protocol).toBe('ucci');
    await service.newGame();
    await service.search('F w', { multipv: 3 });
    expect(sent).toEqual(['position fen F w', 'go']);
  });

  it('sends a new game at once when idle and before the next search otherwise', async () => {
    const { service, sent, emit } = await started({ go: [] });
    await service.newGame();
    const search = service.search('F w');
    await turn();
    await service.newGame();
    emit('bestmove a');
    await search;
    void service.search('G w');
    await turn();
    expect(sent).toEqual(['ucinewgame', 'isready', 'position fen F w', 'go', 'ucinewgame', 'isready', 'position fen G w', 'go']);
  });

  it('waits 5000 ms for a stop that is never answered and stays STOPPING until a bestmove', async () => {
    vi.useFakeTimers();
    const { service, emit } = await started({ go: [] });
    const search = service.search('F w');
    await vi.advanceTimersByTimeAsync(0);
    let stopped = false;
    void service.stop().then(() => (stopped = true));
    await vi.advanceTimersByTimeAsync(4999);
    expect(stopped).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(stopped).toBe(true);
    expect((await search).bestmove).toBeNull();
    expect(service.status).toBe(EngineStatus.STOPPING);
    emit('bestmove late');
    expect(service.status).toBe(EngineStatus.IDLE);
  });

  it('shows error-stream lines but never lets them end a search', async () => {
    const { service, emit } = await started({ go: [] });
    const shown: string[] = [];
    service.events.on('output', (l) => shown.push(l));
    let done = false;
    const search = service.search('F w').then((r) => ((done = true), r));
    await turn();
    emit('[stderr] bestmove a0a1');
    emit('[stderr] info depth 3 score cp 1 pv a0a1');
    await turn();
    expect(done).toBe(false);
    expect(service.lines).toEqual([]);
    emit('bestmove b0c2');
    expect((await search).bestmove).toBe('b0c2');
    expect(shown).toEqual(['[stderr] bestmove a0a1', '[stderr] info depth 3 score cp 1 pv a0a1', 'bestmove b0c2']);
  });

  it('drops info lines while idle', async () => {
    const { service, emit } = await started();
    emit('info depth 3 score cp 1 pv a0a1');
    expect([service.lastInfo, service.lines]).toEqual([null, []]);
  });

  it('turns a search of the pondered position into a ponder hit, and stops a ponder on another', async () => {
    const { service, sent, emit } = await started({ go: [], stop: ['bestmove z'], ponderhit: ['bestmove p1'] });
    const first = service.search('A w', { multipv: 2 });
    await turn();
    emit('bestmove a');
    await first;
    await service.startPonder('P b', 'p0', { depth: 5 });
    expect(service.status).toBe(EngineStatus.PONDERING);
    expect((await service.search('P b')).bestmove).toBe('p1');
    await service.startPonder('P b', 'p0');
    void service.search('Q b');
    await new Promise((r) => setTimeout(r, 5));
    expect(sent.slice(3)).toEqual([
      'setoption name MultiPV value 1', 'position fen P b', 'go depth 5 ponder', 'ponderhit',
      'position fen P b', 'go ponder', 'stop', 'position fen Q b', 'go',
    ]);
  });

  it('restarts an engine whose channel died before searching', async () => {
    const { service, state, sent } = await started();
    state.alive = false;
    expect((await service.search('F w')).bestmove).toBe('h2e2');
    expect(state.starts).toBe(2);
    expect(sent).toEqual(['position fen F w', 'go']);
  });

  it('only warns when ucinewgame or stop meet a dead channel', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { service, state } = await started({ go: [] });
    const search = service.search('F w');
    await turn();
    state.failSend = true;
    await service.stop();
    expect(service.status).toBe(EngineStatus.IDLE);
    expect((await search).bestmove).toBeNull();
    await service.newGame();
    expect(warn.mock.calls.map((c) => c.join(' '))).toEqual([
      '[EngineService] 发送 stop 时通道已断开，将在下次搜索前自动重启引擎',
      '[EngineService] 发送 ucinewgame 时通道已断开，将在下次搜索前自动重启引擎',
    ]);
    warn.mockRestore();
  });

  it.each([
    ['no identifier', '', undefined, '引擎标识不能为空'],
    ['an unknown identifier', 'zz', undefined, '引擎配置不存在'],
    ['a refused start with its message', 'u', { ok: false, message: '引擎文件不存在: /x' }, '引擎文件不存在: /x'],
    ['a refused start without one', 'u', { ok: false, message: null }, '启动引擎失败'],
  ])('refuses a switch with %s', async (_, id, answer, text) => {
    const channel = scripted();
    if (answer) channel.state.startAnswer = answer;
    const service = new EngineService(channel.api);
    await expect(service.switchEngine(id)).rejects.toThrow(text);
    expect(service.engineId).toBeNull();
  });

  it.each([
    ['searching without an engine', async (s: EngineService) => s.search('F w'), '引擎未启动'],
    ['pondering while searching', async (s: EngineService) => {
      await s.switchEngine('u');
      void s.search('F w');
      await turn();
      return s.startPonder('F w', 'a');
    }, '引擎不在空闲状态，无法开启 Ponder，当前状态: SEARCHING'],
    ['a ponder hit while idle', async (s: EngineService) => {
      await s.switchEngine('u');
      return s.ponderHit();
    }, '引擎不在 Ponder 状态，无法发送 ponderhit，当前状态: IDLE'],
  ])('refuses %s', async (_, run, text) => {
    const channel = scripted({ go: [] });
    await expect(run(new EngineService(channel.api))).rejects.toThrow(text);
  });

  it('rejects a search that cannot be sent and is IDLE after it', async () => {
    const { service, state } = await started();
    state.failSend = true;
    await expect(service.search('F w')).rejects.toThrow('引擎未运行');
    expect(service.status).toBe(EngineStatus.IDLE);
  });

  it('sends one option line per key, only while an engine is held', async () => {
    const channel = scripted();
    const service = new EngineService(channel.api);
    await service.setOption({ Hash: 64 });
    await service.switchEngine('u');
    await service.setOption({ Hash: 64, Threads: 2 });
    expect(channel.sent).toEqual(['setoption name Hash value 64', 'setoption name Threads value 2']);
  });
});
