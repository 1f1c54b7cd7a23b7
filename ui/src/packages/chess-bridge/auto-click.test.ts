import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { XIANGQI_START_FEN } from '../chess-shared';
import { positionFen } from '../chess-game';
import { AutoClickPlugin, retryWaitMs, stepDelayMs } from './auto-click';
import { makeBridgeConfig, type BridgeConfig } from './bridge-config';
import type { BridgeContext } from './bridge-plugin';
import { GameSync } from './game-sync';
import type { Mover } from './mover';
import type { SyncEvent } from './sync-types';

// The plug-in on a real synchroniser's game and commitments, with a mover that only records.
function rig(config: Partial<BridgeConfig>, options: { fen?: string; random?: number; moveFails?: boolean; unfulfilled?: boolean } = {}) {
  const lines: string[] = [];
  const log = (...a: unknown[]) => lines.push(a.map(String).join(' '));
  const logger = { info: log, warn: log, error: log };
  const sync = new GameSync({ variant: 'xq', logger, now: () => Date.now() });
  sync.initGame(options.fen ?? XIANGQI_START_FEN);
  const clicks: { move: string; at: number }[] = [];
  const extra: string[] = [];
  const mover = {
    move: vi.fn(async (move: string) => {
      clicks.push({ move, at: Date.now() });
      if (options.moveFails) throw new Error('目标窗口以管理员身份运行');
    }),
    appendClick: vi.fn(async (point: { name?: string }) => {
      extra.push(point.name ?? '');
      if (point.name === '坏') throw new Error('x');
      return true;
    }),
  } as unknown as Mover;
  let recommendation: { fen: string; move: string } | null = null;
  const wakes = vi.fn();
  const resyncs = vi.fn(() => true);
  const game = sync.getGame()!;
  const context: BridgeContext = {
    game, config: makeBridgeConfig(config), myColor: 'w', coordManager: null,
    applyConfig: () => {},
    getRecommendation: () => recommendation,
    commitAction: (move, expectFen) => (sync.noteIntent({ move, expectFen }), sync.getCommitment({ noEvidenceMs: context.config.noEvidenceTimeout })),
    getCommitment: () => {
      const c = sync.getCommitment({ noEvidenceMs: context.config.noEvidenceTimeout });
      return c && options.unfulfilled ? { ...c, verdict: 'unfulfilled' } : c;
    },
    releaseCommitment: (reason) => sync.releaseCommitment(reason),
    isRootTurnKnown: () => sync.isRootTurnKnown(),
    rootAgeMs: () => sync.rootAgeMs(),
    probeMove: () => sync.probeMove(),
    resyncFromScreen: resyncs,
    wakeLoop: wakes,
  };
  const plugin = new AutoClickPlugin(mover, { logger, random: () => options.random ?? 0.5 });
  plugin.onStart(context, { on: () => () => {}, emit: () => {} });
  const recommend = (move: string) => {
    recommendation = { fen: positionFen(game.position), move };
    plugin.onRecommendation(context, recommendation);
  };
  const noChange: SyncEvent = { event: 'noChange', fen: '' };
  // Sync events every 100 ms for `ms`.
  const rounds = async (ms: number) => {
    for (let t = 0; t < ms; t += 100) {
      plugin.onSync(context, noChange);
      await vi.advanceTimersByTimeAsync(100);
    }
  };
  return { plugin, context, sync, clicks, extra, lines, recommend, rounds, wakes, resyncs, mover };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(0);
});
afterEach(() => vi.useRealTimers());

describe('when the recommended move is clicked', () => {
  it('logs the recommendation once per position when automatic play is off', async () => {
    const r = rig({ autoClick: false });
    r.recommend('h2e2');
    await r.rounds(1000);
    r.plugin.onSync(r.context, { event: 'move', move: 'x', fen: '' } as SyncEvent);
    expect(r.lines.filter((l) => l.startsWith('推荐'))).toEqual(['推荐 炮二平五']);
    expect(r.clicks).toEqual([]);
  });

  it('retries a click without effect after 1500 ms, then 3000 ms, then releases it and rebuilds from the screen', async () => {
    const r = rig({ autoClick: true, noEvidenceTimeout: 1000, pollInterval: 500 });
    r.recommend('h2e2');
    await r.rounds(7000);
    expect(r.clicks.slice(0, 3)).toEqual([{ move: 'h2e2', at: 0 }, { move: 'h2e2', at: 1500 }, { move: 'h2e2', at: 4500 }]);
    // Released once stale again at 5.5 s; the rebuilt turn may click anew only after that.
    expect(r.clicks[3]?.at ?? Infinity).toBeGreaterThanOrEqual(5500);
    expect(r.lines).toContain('点击 h2e2 后 1s 没有任何新证据：不判成功，同通道重发');
    expect(r.lines).toContain('承诺作废：同通道重发用完仍无证据（h2e2）');
    expect(r.resyncs).toHaveBeenCalledTimes(1);
    expect(r.wakes).toHaveBeenCalledTimes(r.clicks.length);
  });

  it('stops retrying a move that was twice not honoured and reports it once', async () => {
    const r = rig({ autoClick: true, pollInterval: 500 }, { unfulfilled: true });
    r.recommend('h2e2');
    await r.rounds(12000);
    expect(r.clicks.map((c) => c.at)).toEqual([0, 1500, 4500]);
    expect(r.lines.filter((l) => l === '连续 2 次未兑现（h2e2），停止重试并上报')).toHaveLength(1);
    expect(r.resyncs).not.toHaveBeenCalled();
  });

  it.each([
    [0, 4250],
    [0.5, 5000],
    [0.9999, 5750],
  ])('waits the opening step time of 5 s with jitter %f: %i ms from the turn start', async (random, at) => {
    const r = rig({ autoClick: true, stepTime: { opening: { enabled: true, rounds: 5, seconds: 5 } } }, { random });
    r.recommend('h2e2');
    await r.rounds(6000);
    expect(r.clicks).toHaveLength(1);
    expect(Math.abs(r.clicks[0].at - at)).toBeLessThanOrEqual(1);
  });

  it('plays the extra clicks after the move, going on past a failing one', async () => {
    const r = rig({ autoClick: true, clickPoints: [{ name: '坏', x: 1, y: 1, baseWidth: 0, baseHeight: 0 }, { name: '确定', x: 2, y: 2, baseWidth: 0, baseHeight: 0 }], perf: { enabled: true } });
    r.recommend('h2e2');
    await vi.advanceTimersByTimeAsync(10);
    expect(r.extra).toEqual(['坏', '确定']);
    expect(r.lines).toContain('追加点击「坏」失败');
    expect(r.lines).toContain('[PERF] 走子 0ms');
  });

  it('logs a failed click and wakes the loop', async () => {
    const r = rig({ autoClick: true }, { moveFails: true });
    r.recommend('h2e2');
    await vi.advanceTimersByTimeAsync(10);
    expect(r.lines).toContain('走子操作失败');
    expect(r.wakes).toHaveBeenCalledTimes(1);
  });

  it('probes with a short move while the root side to move is unknown and nothing shows', async () => {
    const fen = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR w';
    const r = rig({ autoClick: true, noEvidenceTimeout: 2000 }, { fen });
    await r.rounds(1900);
    expect(r.clicks).toEqual([]);
    await r.rounds(600);
    expect(r.clicks.map((c) => c.move)).toEqual(['a3a4']);
    expect(r.lines).toContain('[冷启动] 轮次未知且无新证据，走一步短着取证：a3a4');
  });

  it('needs a mover', () => {
    expect(() => new AutoClickPlugin(undefined)).toThrow('AutoClickPlugin 需要 mover（点击执行器）');
  });
});

describe('waits', () => {
  it.each([
    [undefined, 0, 1500],
    [500, 1, 3000],
    [1000, 0, 2000],
    [500, 5, 6000],
  ])('the retry wait with poll %s after %i retries is %i ms', (poll, retries, ms) => {
    expect(retryWaitMs(poll, retries)).toBe(ms);
  });

  it.each([
    [{ opening: { enabled: true, rounds: 5, seconds: 5 } }, 8, 0, 5000],
    [{ opening: { enabled: true, rounds: 5, seconds: 5 } }, 10, 0, 0],
    [{ elapsed: { enabled: true, minutes: 6, seconds: 0.5 } }, 40, 360000, 500],
    [{ elapsed: { enabled: true, minutes: 6, seconds: 0.5 } }, 40, 359999, 0],
  ])('the step delay of %j after %i plies and %i ms is %i ms', (stepTime, plies, age, ms) => {
    expect(stepDelayMs(stepTime, plies, age)).toBe(ms);
  });
});
