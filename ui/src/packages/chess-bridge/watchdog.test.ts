import { describe, expect, it, vi } from 'vitest';
import { Watchdog } from './watchdog';
import type { SyncEvent } from './sync-types';

function rig(config: { lostTimeout?: number; noEvidenceTimeout?: number } = {}) {
  let clock = 0;
  let active = true;
  const lines: string[] = [];
  const log = (...a: unknown[]) => lines.push(a.join(' '));
  const onLost = vi.fn();
  const onNoEvidence = vi.fn();
  const dog = new Watchdog({
    onLost, onNoEvidence, now: () => clock, isActive: () => active, getConfig: () => config,
    setInterval: () => 1, clearInterval: () => {}, logger: { info: log, warn: log, error: log },
  });
  dog.start();
  const lost = (reason: 'frame' | 'recognize' | 'board'): SyncEvent => ({ event: 'lost', reason, fen: '' });
  const at = (t: number) => (clock = t);
  return { dog, onLost, onNoEvidence, lines, lost, at, setActive: (a: boolean) => (active = a) };
}

describe('lost spells', () => {
  it.each([
    ['shorter than 5000 ms', 4999, 0],
    ['of exactly 5000 ms', 5000, 1],
    ['longer than 5000 ms', 9000, 1],
  ])('a spell %s reports %i time(s)', (_, length, reports) => {
    const r = rig();
    for (let t = 0; t <= length; t += 500) r.at(t), r.dog.noteResult(r.lost('frame'));
    r.at(length), r.dog.noteResult(r.lost('frame'));
    r.dog.noteResult({ event: 'noChange', fen: '' });
    expect(r.onLost).toHaveBeenCalledTimes(reports);
    if (reports) expect(r.lines).toEqual(['画面丢失持续过久，判定断线']);
  });

  it('reports once per spell, with the reason of the lost results', () => {
    const r = rig({ lostTimeout: 1000 });
    for (const [from, reason] of [[0, 'recognize'], [5000, 'board']] as const) {
      for (let t = from; t <= from + 3000; t += 500) r.at(t), r.dog.noteResult(r.lost(reason));
      r.dog.noteResult({ event: 'move', move: 'h2e2', fen: '' });
    }
    expect(r.onLost.mock.calls).toEqual([['recognize'], ['board']]);
    expect(r.lines).toEqual(['识别服务连接失败持续过久，判定断线', '未识别到棋盘持续过久，判定断线']);
  });
});

describe('checks', () => {
  it('reports a loop stalled 8 s at most every 5 s, and a silence of the sync', () => {
    const r = rig();
    r.dog.markStage('recognize');
    for (let t = 1000; t <= 20000; t += 1000) r.at(t), r.dog.check();
    const ticks = r.onNoEvidence.mock.calls.filter(([e]) => e.kind === 'tick');
    expect(ticks.map(([e]) => e.ms)).toEqual([8000, 13000, 18000]);
    expect(r.lines).toContain('连线循环停滞：卡在 recognize 已 8s 无进展');
    expect(r.onNoEvidence.mock.calls.filter(([e]) => e.kind === 'sync').map(([e]) => e.ms)).toEqual([10000, 20000]);
    expect(r.lines).toContain('连续 10s 没有任何同步结论（卡在 recognize）');
  });

  it('stays silent while the bridge is inactive, and rounds and results keep it quiet', () => {
    const r = rig();
    r.setActive(false);
    for (let t = 1000; t <= 30000; t += 1000) r.at(t), r.dog.check();
    r.setActive(true);
    for (let t = 31000; t <= 40000; t += 1000) r.at(t), r.dog.heartbeat(), r.dog.noteResult({ event: 'noChange', fen: '' }), r.dog.check();
    expect(r.onNoEvidence).not.toHaveBeenCalled();
  });

  it('needs its report of a lost connection', () => {
    expect(() => new Watchdog({})).toThrow('Watchdog 需要 onLost（断线上报回调）');
  });
});
