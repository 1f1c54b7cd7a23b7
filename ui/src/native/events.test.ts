import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../tests/fake-native';
import { onBridgeToggle, onEngineOutput, onUpdaterProgress, readUpdaterProgress } from './events';

let fake: FakeNative;
const win = globalThis as unknown as { window?: { tvShell?: unknown } };
beforeEach(() => {
  fake = createFakeNative();
  win.window = { tvShell: fake.shell };
});
afterEach(() => {
  delete win.window;
});

describe('application events', () => {
  it('"engine-output" has one native listener, made with the first subscriber, for all', async () => {
    const listen = vi.spyOn(fake.shell, 'listen');
    const first: string[] = [];
    const second: string[] = [];
    const stopFirst = await onEngineOutput((line) => first.push(line));
    await onEngineOutput((line) => second.push(line));
    fake.emit('engine-output', { line: 'readyok' });
    stopFirst();
    fake.emit('engine-output', { line: '[stderr] warn' });
    expect(listen).toHaveBeenCalledTimes(1);
    expect(first).toEqual(['readyok']);
    expect(second).toEqual(['readyok', '[stderr] warn']);
  });

  it.each([
    ['an object', { status: 'downloading', desc: '下载中', percentNumber: 40 }, { status: 'downloading', desc: '下载中', percentNumber: 40 }],
    ['its JSON text', '{"status":"done","desc":"完成","percentNumber":100,"path":"/tmp/a.deb"}',
      { status: 'done', desc: '完成', percentNumber: 100, path: '/tmp/a.deb' }],
    ['text that is no JSON', 'broken', null],
    ['nothing', null, null],
  ])('"app_updater" progress given as %s', (_, payload, wanted) => {
    expect(readUpdaterProgress(payload)).toEqual(wanted);
  });

  it('delivers update progress and the bridge shortcut', async () => {
    const progress: unknown[] = [];
    let toggles = 0;
    await onUpdaterProgress((p) => progress.push(p));
    await onBridgeToggle(() => toggles++);
    fake.emit('app_updater', '{"status":"start","desc":"","percentNumber":0}');
    fake.emit('bridge-toggle');
    expect(progress).toEqual([{ status: 'start', desc: '', percentNumber: 0 }]);
    expect(toggles).toBe(1);
  });
});
