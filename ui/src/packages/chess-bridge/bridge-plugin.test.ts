import { describe, expect, it } from 'vitest';
import { XIANGQI_START_FEN } from '../chess-shared';
import { Game } from '../chess-game';
import { BRIDGE_DEFAULTS, bridgeConfigFromScheme, makeBridgeConfig, type SchemeForBridge } from './bridge-config';
import { LoggerPlugin, PerfPlugin, percentileOf, type BridgeContext, type BridgeHost } from './bridge-plugin';
import type { SyncEvent } from './sync-types';

const recorder = () => {
  const lines: string[] = [];
  const log = (...a: unknown[]) => lines.push(a.map(String).join(' '));
  return { lines, logger: { info: log, warn: log, error: log } };
};

describe('the bridge configuration', () => {
  it('overlays the defaults and is frozen', () => {
    const config = makeBridgeConfig({ pollInterval: 300 });
    expect(config).toMatchObject({ pollInterval: 300, noEvidenceTimeout: 10000, lostTimeout: 5000, stopLoopTimeout: 1000, recognizeMode: 'stable', coldStartProbe: true, autoMateMove: false, perf: { enabled: false } });
    expect(Object.isFrozen(config)).toBe(true);
    expect(BRIDGE_DEFAULTS.pollInterval).toBe(500);
  });

  it.each([
    ['an empty scheme', {}, { spectating: false, autoClick: true }, {
      recognizeMode: 'stable', autoMateMove: false, pollInterval: 300, moveDelay: 50, interactMode: 'send_message', interactModeAuto: true,
      autoClick: true, clickPoints: [], autoRestart: { enabled: false, templates: [], schemeId: 'generic' },
    }],
    ['a full scheme', {
      id: '天天', recognize: { mode: 'fast' }, move: { autoMateMove: true, pollInterval: 200, moveDelay: 7.6, interactMode: 'simulation_click' },
      actions: { clickPointsEnabled: true, clickPoints: [{ name: '确定', x: 1, y: 2 }], autoRestart: { enabled: true, templates: [{ png: 'p' }] } },
    }, { spectating: false, autoPlayBlack: true }, {
      recognizeMode: 'fast', autoMateMove: true, pollInterval: 200, moveDelay: 20, interactMode: 'simulation_click', interactModeAuto: false,
      autoClick: true, clickPoints: [{ name: '确定', x: 1, y: 2 }], autoRestart: { enabled: true, templates: [{ png: 'p' }], schemeId: '天天' },
    }],
    ['an older scheme while spectating', { move: { moveDelay: 9000 }, actions: { extraClicksEnabled: true, extraClicks: [{ x: 3, y: 4 }] } },
      { spectating: true, autoClick: true }, { moveDelay: 5000, autoClick: false, clickPoints: [{ x: 3, y: 4 }] }],
    ['click points switched off', { actions: { clickPointsEnabled: false, clickPoints: [{ x: 3, y: 4 }] } }, { spectating: false }, { autoClick: false, clickPoints: [] }],
  ])('from %s', (_, scheme, settings, expected) => {
    expect(bridgeConfigFromScheme(scheme as SchemeForBridge, settings)).toMatchObject(expected);
  });
});

const context = (game: Game | null = null) => ({ game }) as unknown as BridgeContext;
const event = (e: Partial<SyncEvent>) => ({ fen: '', ...e }) as SyncEvent;

describe('the logger plug-in', () => {
  it('says each lost reason once per change, a waiting board once per spell, and games and their end', () => {
    const { lines, logger } = recorder();
    const plugin = new LoggerPlugin(logger);
    const over = new Game('3k5/4R4/4R4/9/9/9/9/9/9/4K4 b - - 0 1', { variant: 'xq' });
    const events: Partial<SyncEvent>[] = [
      { event: 'newGame' }, { event: 'lost', reason: 'frame' }, { event: 'lost', reason: 'frame' }, { event: 'lost', reason: 'recognize' },
      { event: 'occluded', reason: 'board' }, { event: 'occluded', reason: 'board' }, { event: 'noChange' }, { event: 'occluded', reason: 'board' },
      { event: 'newGame', reused: true },
    ];
    for (const e of events) plugin.onSync(context(new Game(XIANGQI_START_FEN)), event(e));
    plugin.onSync(context(over), event({ event: 'move', move: 'e8e9' }));
    expect(lines).toEqual(['新对局', '画面丢失', '识别服务连接失败', '等待棋盘（结算页/遮挡）', '等待棋盘（结算页/遮挡）', '同一局开新分支', '对局结束']);
  });
});

describe('the timing plug-in', () => {
  it.each([
    [[5], 0.5, 5],
    [[1, 2, 3, 4], 0.5, 2],
    [[1, 2, 3, 4], 0.95, 4],
    [Array.from({ length: 100 }, (_, i) => i + 1), 0.95, 95],
  ])('the percentile of %j at %f is %i', (values, p, expected) => {
    expect(percentileOf(values, p)).toBe(expected);
  });

  it('logs a slow frame and a report every 100 frames', () => {
    const { lines, logger } = recorder();
    const plugin = new PerfPlugin(logger);
    const handlers = new Map<string, (p: unknown) => void>();
    const host: BridgeHost = { on: (name, handler) => (handlers.set(name, handler), () => handlers.delete(name)), emit: () => {} };
    plugin.onStart(context(), host);
    handlers.get('perf')!({ spans: { capture: 300, recognize: 250, idle: 900 }, total: 1450, event: 'move' });
    expect(lines).toEqual(['[PERF] 慢帧 550ms event=move | capture=300ms recognize=250ms idle=900ms']);
    handlers.get('perf')!({ spans: { capture: 300, recognize: 100, idle: 900 }, total: 1300, event: 'noChange' });
    expect(lines).toHaveLength(1);
    for (let i = 0; i < 98; i++) handlers.get('perf')!({ spans: { capture: 10, idle: 290 }, total: 300, event: 'noChange' });
    expect(lines).toHaveLength(2);
    expect(lines[1].split('\n')[0]).toBe('[PERF] 100 帧统计');
    expect(lines[1]).toContain('capture: p50=10.0 p95=10.0');
    plugin.onStop();
    expect(handlers.size).toBe(0);
  });
});
