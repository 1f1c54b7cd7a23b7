import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { placementText, XIANGQI_START_FEN } from '../chess-shared';
import { Game } from '../chess-game';
import { CaptureError } from './adapters';
import { BridgePlugin, type Plugin } from './bridge-plugin';
import { BridgeService, type BridgeAnalyzer } from './bridge-service';
import type { Outcome } from './fast-path';
import { GameSync } from './game-sync';

const RECT = { left: 60, top: 80, gridWidth: 60, gridHeight: 60 };
const screen = (...moves: string[]) => {
  const game = new Game(XIANGQI_START_FEN, { variant: 'xq' });
  for (const m of moves) game.play(m);
  return placementText(game.position.board) + ' w';
};
const outcome = (fen: string, extra: Partial<Outcome> = {}): Outcome => ({
  recognized: { fen, board: RECT, boardDetected: true, fingerprint: 'fp' }, changed: true, skipped: false, stale: false,
  source: 'full', fingerprint: 'fp', still: true, stillFrames: 3, boardKey: 'k', unknownCells: [], ...extra,
});

type Step = { fingerprint: string } | Error | 'hang';

// A bridge on a scripted capturer and recognizer: each round takes the next capture step (the last
// one repeats) and the next screen the recognizer reports.
function rig(options: { captures?: Step[]; screens?: (Outcome | 'hang')[]; analyzer?: BridgeAnalyzer; plugins?: Plugin[] } = {}) {
  const lines: string[] = [];
  const log = (...a: unknown[]) => lines.push(a.map(String).join(' '));
  const logger = { info: log, warn: log, error: log };
  const captures = [...(options.captures ?? [{ fingerprint: 'fp' }])];
  const screens = [...(options.screens ?? [outcome(screen())])];
  const next = <T,>(list: T[]) => (list.length > 1 ? list.shift()! : list[0]);
  const capturer = {
    capture: vi.fn(async () => {
      const step = next(captures);
      if (step === 'hang') return new Promise<never>(() => {});
      if (step instanceof Error) throw step;
      return step;
    }),
  };
  const recognizer = {
    recognize: vi.fn(async () => {
      const shown = next(screens);
      return shown === 'hang' ? new Promise<never>(() => {}) : shown;
    }),
    commit: vi.fn(() => true),
    reset: vi.fn(),
  };
  const synchronizer = new GameSync({ variant: 'xq', logger, now: () => Date.now() });
  const diagnostics: unknown[][] = [];
  const service = new BridgeService({
    capturer, recognizer, synchronizer, analyzer: options.analyzer, logger, now: () => Date.now(),
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)), onDiagnostic: (...d) => diagnostics.push(d),
  });
  for (const plugin of options.plugins ?? []) service.use(plugin);
  const events: [string, unknown][] = [];
  for (const name of ['start', 'stop', 'paused', 'resumed', 'sync', 'commit', 'error', 'connectionLost', 'noEvidence', 'targetWindowClosed']) {
    service.on(name, (payload) => events.push([name, payload]));
  }
  const named = (name: string) => events.filter(([n]) => n === name).map(([, p]) => p);
  const syncs = () => named('sync').map((e) => (e as { event: string }).event);
  // Stopping waits for the sleeping loop at most its stop timeout.
  const stop = async () => {
    const stopping = service.stop();
    await vi.advanceTimersByTimeAsync(2000);
    await stopping;
  };
  return { stop, service, capturer, recognizer, synchronizer, lines, events, named, syncs, diagnostics };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the produce and commit loops', () => {
  it('captures every poll interval, starts the game and then reports no change', async () => {
    const r = rig();
    void r.service.start({ pollInterval: 300 });
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.capturer.capture).toHaveBeenCalledTimes(4);
    expect(r.syncs()).toEqual(['newGame', 'noChange', 'noChange', 'noChange']);
    expect(r.named('start')).toHaveLength(1);
    expect(r.diagnostics[0]).toEqual(['同步', '推进：newGame', { fen: XIANGQI_START_FEN, myColor: 'w' }]);
    await r.stop();
  });

  it('turns a missing frame into a lost event, a failed recognition too, and logs drops at most every 2 s', async () => {
    const stale = outcome(screen(), { stale: true });
    const r = rig({ captures: [{ fingerprint: 'fp' }, null as never, { fingerprint: 'fp' }], screens: [outcome(screen()), outcome(screen(), { recognizeFailed: true }), stale] });
    void r.service.start({ pollInterval: 500 });
    await vi.advanceTimersByTimeAsync(4900);
    expect(r.syncs().slice(0, 3)).toEqual(['newGame', 'lost', 'lost']);
    expect(r.named('sync').slice(1, 3)).toMatchObject([{ reason: 'frame' }, { reason: 'recognize' }]);
    // Stale from the fourth round on, every 500 ms: logged at 1.5 s and 3.5 s only.
    expect(r.lines.filter((l) => l === '[Bridge] 本拍未推进：识别帧已过期')).toHaveLength(2);
    expect(r.diagnostics).toContainEqual(['识别', '本拍未推进：识别帧已过期', { dropped: 1 }]);
    await r.stop();
  });

  it('pauses once while the target is minimised and resumes once, the watchdog silent meanwhile', async () => {
    const minimised = new CaptureError('窗口已最小化', 'targetWindowMinimized');
    const r = rig({ captures: [{ fingerprint: 'fp' }, ...Array(60).fill(minimised), { fingerprint: 'fp' }] });
    void r.service.start({ pollInterval: 500, noEvidenceTimeout: 3000 });
    await vi.advanceTimersByTimeAsync(31000);
    expect(r.named('paused')).toEqual([{ reason: 'minimized' }]);
    expect(r.named('resumed')).toHaveLength(1);
    expect(r.named('noEvidence')).toEqual([]);
    expect(r.named('connectionLost')).toEqual([]);
    expect(r.lines).toContain('目标窗口已最小化，连线暂停');
    expect(r.lines).toContain('目标窗口已还原，连线恢复');
    await r.stop();
  });

  it('ends the bridge when the target window closes', async () => {
    const r = rig({ captures: [{ fingerprint: 'fp' }, new CaptureError('未找到「天天象棋」窗口', 'targetWindowClosed')] });
    const loop = r.service.start({ pollInterval: 500 });
    await vi.advanceTimersByTimeAsync(600);
    await loop;
    expect(r.service.isRunning).toBe(false);
    expect(r.named('targetWindowClosed')).toEqual([{ message: '未找到「天天象棋」窗口' }]);
    expect(r.lines).toContain('目标窗口已关闭，连线停止: 未找到「天天象棋」窗口');
  });

  it('logs other capture failures, resets the synchroniser and goes on', async () => {
    const r = rig({ captures: [{ fingerprint: 'fp' }, new Error('截屏任务失败: 设备丢失'), { fingerprint: 'fp' }] });
    void r.service.start({ pollInterval: 500 });
    await vi.advanceTimersByTimeAsync(1100);
    expect(r.lines).toContain('连线异常 截屏任务失败: 设备丢失');
    expect(r.named('error')).toHaveLength(1);
    expect(r.syncs()).toEqual(['newGame', 'noChange']);
    await r.stop();
  });

  it('returns from stop during a recognition within twice the stop timeout and hands on the game', async () => {
    const r = rig({ screens: [outcome(screen()), 'hang'] });
    void r.service.start({ pollInterval: 300, stopLoopTimeout: 1000 });
    await vi.advanceTimersByTimeAsync(400);
    expect(r.syncs()).toEqual(['newGame']);
    let stopped = false;
    const started = Date.now();
    const stop = r.service.stop().then(() => (stopped = true));
    await vi.advanceTimersByTimeAsync(1999);
    await vi.advanceTimersByTimeAsync(1);
    await stop;
    expect(stopped).toBe(true);
    expect(Date.now() - started).toBeLessThanOrEqual(2000);
    expect(r.named('commit')).toHaveLength(1);
    expect((r.named('commit')[0] as Game).initialFen).toBe(XIANGQI_START_FEN);
    expect(r.named('stop')).toHaveLength(1);
    expect(r.recognizer.reset).toHaveBeenCalled();
    expect(r.service.game).toBeNull();
  });
});

describe('plug-ins', () => {
  it.each([
    ['throws', () => {
      throw new Error('坏了');
    }],
    ['rejects', () => Promise.reject(new Error('坏了'))],
  ])('a plug-in that %s is logged and emitted as an error, and the loop goes on', async (_, onSync) => {
    const r = rig({ plugins: [{ name: 'Broken', onSync }] });
    void r.service.start({ pollInterval: 500 });
    await vi.advanceTimersByTimeAsync(1100);
    expect(r.syncs()).toEqual(['newGame', 'noChange', 'noChange']);
    expect(r.lines.filter((l) => l === 'Broken 处理异常 坏了')).toHaveLength(3);
    expect(r.named('error')).toHaveLength(3);
    await r.stop();
  });

  it('starts them in order, stops them in reverse, and a subscription needs a started plug-in', async () => {
    const order: string[] = [];
    const plugin = (name: string) => ({ name, onStart: () => void order.push('start ' + name), onStop: () => void order.push('stop ' + name) });
    const r = rig({ plugins: [plugin('a'), plugin('b')] });
    expect(() => new BridgePlugin().subscribe('perf', () => {})).toThrow('BridgePlugin 尚未启动');
    void r.service.start({});
    await vi.advanceTimersByTimeAsync(10);
    await r.stop();
    expect(order).toEqual(['start a', 'start b', 'stop b', 'stop a']);
  });

  it.each([
    ['no answer', null, 1],
    ['an empty answer (the engine was not started)', '', 1],
    ['a move', 'h2e2', 0],
  ])('with %s for the position, asks for one more analysis after 3 s without progress on the user\'s turn', async (_, move, asked) => {
    const analyze = vi.fn();
    const r = rig({ analyzer: { analyze } });
    void r.service.start({ pollInterval: 500 });
    await vi.advanceTimersByTimeAsync(600);
    if (move !== null) r.service.offerRecommendation({ move, fen: screen() } as never);
    await vi.advanceTimersByTimeAsync(6000);
    expect(analyze).toHaveBeenCalledTimes(asked);
    await r.stop();
  });

  it('asks for one more analysis after 3 s without progress on the user\'s turn', async () => {
    const analyze = vi.fn();
    const r = rig({ analyzer: { analyze } });
    void r.service.start({ pollInterval: 500 });
    await vi.advanceTimersByTimeAsync(2900);
    expect(analyze).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(6000);
    expect(analyze).toHaveBeenCalledTimes(1);
    expect(r.lines.some((l) => /^我方回合 3\d{3}ms 无进展（引擎空闲），补一次分析$/.test(l))).toBe(true);
    await r.stop();
  });
});

describe('operations', () => {
  it.each([
    [{}, 'BridgeService 需要 capturer（采集器）'],
    [{ capturer: {} }, 'BridgeService 需要 recognizer（识别器）'],
  ])('refuses to be built without its parts', (parts, message) => {
    expect(() => new BridgeService({ ...parts, synchronizer: new GameSync({ variant: 'xq' }) } as never)).toThrow(message);
  });

  it('cannot restart before a start, and pause and resume work only while running', async () => {
    const r = rig();
    await expect(r.service.restart()).rejects.toThrow('BridgeService 尚未启动过，无法 restart');
    r.service.pause();
    expect(r.named('paused')).toEqual([]);
    void r.service.start({});
    await vi.advanceTimersByTimeAsync(10);
    r.service.pause();
    const rounds = r.capturer.capture.mock.calls.length;
    await vi.advanceTimersByTimeAsync(2000);
    expect(r.capturer.capture.mock.calls.length).toBe(rounds);
    r.service.resume();
    await vi.advanceTimersByTimeAsync(600);
    expect(r.capturer.capture.mock.calls.length).toBeGreaterThan(rounds);
    expect(r.named('paused')).toHaveLength(1);
    expect(r.named('resumed')).toHaveLength(1);
    await r.stop();
  });

  it('restarts with the last configuration and begins with no game', async () => {
    const r = rig();
    void r.service.start({ pollInterval: 250 });
    await vi.advanceTimersByTimeAsync(300);
    const restarting = r.service.restart();
    await vi.advanceTimersByTimeAsync(2000);
    await restarting;
    expect(r.service.isRunning).toBe(true);
    expect(r.service.currentConfig.pollInterval).toBe(250);
    expect(r.named('start')).toHaveLength(2);
    expect(r.syncs().filter((e) => e === 'newGame')).toHaveLength(2);
    await r.stop();
  });

  it('stays stopped when a plug-in cannot start', async () => {
    const r = rig({ plugins: [{ name: 'Broken', onStart: () => Promise.reject(new Error('坏了')) }] });
    await expect(r.service.start({})).rejects.toThrow('坏了');
    expect(r.service.isRunning).toBe(false);
    expect(r.capturer.capture).not.toHaveBeenCalled();
  });

  it('rebuilds the game from the last synchronised screen', async () => {
    const r = rig({ screens: [outcome(screen()), outcome(screen('h2e2'))] });
    void r.service.start({ pollInterval: 500 });
    await vi.advanceTimersByTimeAsync(1100);
    expect(r.service.resyncFromScreen()).toBe(true);
    expect(r.lines).toContain('[Bridge] 按屏幕重建对局：历史丢弃，接着走');
    expect(r.service.game!.initialFen.split(' ')[0]).toBe(screen('h2e2').split(' ')[0]);
    await r.stop();
  });
});
