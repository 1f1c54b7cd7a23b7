import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AutoRestartPlugin } from './auto-restart';
import { makeBridgeConfig, type BridgeConfig } from './bridge-config';
import type { BridgeContext } from './bridge-plugin';
import type { SyncEvent } from './sync-types';

const target = { hwnd: 100, title: '天天象棋', className: 'GameClient' };
const TEMPLATES = [{ png: 'A', x: 1, y: 2, w: 3, h: 4, baseWidth: 800, baseHeight: 600 }, { png: '' }, { png: 'B' }];

function rig(answers: unknown[], config: Partial<BridgeConfig> = {}) {
  const sent: [string, unknown, number][] = [];
  const automationApi = {
    matchImage: vi.fn(async (options: unknown) => {
      sent.push(['match', options, Date.now()]);
      const answer = answers.shift();
      if (answer instanceof Error) throw answer;
      return (answer ?? { found: false, matches: [] }) as { found: boolean; matches: { x: number; y: number }[] };
    }),
    moveMouseClick: vi.fn(async (options: unknown) => (sent.push(['mouse', options, Date.now()]), { ok: true })),
    sendMessage: vi.fn(async (options: unknown) => (sent.push(['message', options, Date.now()]), { ok: true })),
  };
  const lines: string[] = [];
  const log = (...a: unknown[]) => lines.push(a.map(String).join(' '));
  const plugin = new AutoRestartPlugin({ automationApi, target, logger: { info: log, warn: log, error: log } });
  const emitted: [string, unknown][] = [];
  plugin.onStart({} as BridgeContext, { on: () => () => {}, emit: (e, p) => void emitted.push([e, p]) });
  const context = { config: makeBridgeConfig({ autoRestart: { enabled: true, templates: TEMPLATES, schemeId: '天天' }, ...config }) } as BridgeContext;
  const see = (event: string) => plugin.onSync(context, { event, fen: '' } as SyncEvent);
  return { plugin, sent, lines, emitted, see };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(0);
});
afterEach(() => vi.useRealTimers());

describe('automatic restart', () => {
  it('matches the templates as "tpl" + index and clicks every match 50 ms apart', async () => {
    const r = rig([{ found: true, matches: [{ x: 5, y: 6 }, { x: 7, y: 8 }] }]);
    r.see('occluded');
    await vi.advanceTimersByTimeAsync(100);
    expect(r.sent).toEqual([
      ['match', { hwnd: 100, schemeId: '天天', templateImages: [
        { name: 'tpl0', base64: 'A', region: { x: 1, y: 2, w: 3, h: 4, baseWidth: 800, baseHeight: 600 } },
        { name: 'tpl1', base64: 'B' },
      ] }, 0],
      ['message', { hwnd: 100, title: '天天象棋', x: 5, y: 6 }, 0],
      ['message', { hwnd: 100, title: '天天象棋', x: 7, y: 8 }, 50],
    ]);
    expect(r.emitted).toEqual([['restartSuccess', { matches: [{ x: 5, y: 6 }, { x: 7, y: 8 }] }]]);
    expect(r.lines).toContain('已自动重开：点击 2 个目标');
  });

  it('tries at most once a second, ignores moves and undos, and a new game resets the wait', async () => {
    const r = rig([]);
    for (const [event, at] of [['occluded', 0], ['noChange', 500], ['move', 1200], ['undo', 1300], ['noChange', 1400], ['newGame', 1500]] as const) {
      await vi.advanceTimersByTimeAsync(at - Date.now());
      r.see(event);
    }
    await vi.advanceTimersByTimeAsync(10);
    expect(r.sent.map(([, , at]) => at)).toEqual([0, 1400, 1500]);
    expect(r.emitted.map(([e]) => e)).toEqual(['restartNotFound', 'restartNotFound', 'restartNotFound']);
    expect(r.lines).toContain('重开模板扫描未命中，1s 后重试');
  });

  it('reports a failed attempt and clicks with real input in simulation mode', async () => {
    const failing = rig([new Error('模板匹配任务失败: 截图失败')]);
    failing.see('occluded');
    await vi.advanceTimersByTimeAsync(10);
    expect(failing.emitted[0][0]).toBe('restartFailed');
    expect(failing.lines.some((l) => l.startsWith('自动重开失败'))).toBe(true);
    const simulated = rig([{ found: true, matches: [{ x: 1, y: 1 }] }], { interactMode: 'simulation_click' });
    simulated.see('occluded');
    await vi.advanceTimersByTimeAsync(10);
    expect(simulated.sent[1][0]).toBe('mouse');
  });

  it.each([
    ['switched off', { autoRestart: { enabled: false, templates: TEMPLATES } }],
    ['without a template image', { autoRestart: { enabled: true, templates: [{ png: '' }] } }],
  ])('does nothing %s', async (_, config) => {
    const r = rig([], config);
    r.see('occluded');
    await vi.advanceTimersByTimeAsync(10);
    expect(r.sent).toEqual([]);
  });
});
