// @vitest-environment happy-dom
import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeEngineApi } from '../../tests/doubles/engine-api';
import { createFakeNative, type FakeNative } from '../../tests/fake-native';
import { BUILTIN_RECORD } from '../engine/channels';
import { installEngineFront, useEngineFront } from '../engine/engine-front';
import type { EngineRecord } from '../packages/chess-engine';
import { useEngineStore } from './engine';
import { useSettingsStore } from './settings';

const J1: EngineRecord = { engineId: 'j1', comm: 'process', name: 'Dravonix', path: '/e/dravonix', protocol: 'uci', variant: 'jieqi', options: [{ name: 'Hash', value: '64' }, { name: 'Style', value: 'solid' }, { name: 'Empty', value: '' }] };
const J2: EngineRecord = { engineId: 'j2', comm: 'process', name: 'JieqiTwo', path: '/e/two', protocol: 'ucci' };
const X1: EngineRecord = { engineId: 'x1', comm: 'process', name: 'Pikafish', path: '/e/pika', protocol: 'uci', variant: 'xq' };
const NODE_REC: EngineRecord = { engineId: 'cloud-n1', comm: 'websocket', name: 'n1', node: 'n1', protocol: 'uci', variant: 'xq' };

let fake: FakeNative;
beforeEach(async () => {
  setActivePinia(createPinia());
  fake = createFakeNative({
    executables: ['/e/new-engine', '/e/broken', '/e/dravonix'],
    engineProbes: { '/e/new-engine': { name: 'New', protocol: 'ucci', options: [] }, '/e/Big.EXE': { protocol: 'uci' } },
  });
  fake.files.set('/e/new-engine', new Uint8Array(1));
  fake.files.set('/e/broken', new Uint8Array(1));
  fake.files.set('/e/plain.txt', new Uint8Array(1));
  fake.files.set('/e/dravonix', new Uint8Array(1));
  fake.parts.engine = [J1, J2, X1];
  window.tvShell = fake.shell;
  installEngineFront(fakeEngineApi().api);
  await useSettingsStore().initialize();
  useEngineStore().install();
});
afterEach(async () => {
  // A settings write still pending goes to this test's fake, not to a page without the shell.
  await useSettingsStore().flushPersist();
  delete window.tvShell;
  vi.restoreAllMocks();
});

const sent = () => fake.calls.filter(([n]) => n === 'engine_send').map(([, a]) => a.command);
const starts = () => fake.calls.filter(([n]) => n === 'engine_start').map(([, a]) => a.engineConfig.engineId);

describe('engine store', () => {
  it('lists the built-in engine first and repairs a saved identifier the variant no longer has', async () => {
    useSettingsStore().engine.activeEngineIdJieqi = 'gone';
    const store = useEngineStore();
    await store.reload();
    expect(store.engines.map((r) => r.engineId)).toEqual([BUILTIN_RECORD.engineId, 'j1', 'j2', 'x1']);
    expect(store.variantEngines.map((r) => r.engineId)).toEqual(['j1', 'j2']);
    expect(useSettingsStore().engine.activeEngineIdJieqi).toBe('j1');
  });

  it('keeps the list of the last reload when an earlier one answers later', async () => {
    const store = useEngineStore();
    const api = useEngineFront().service.engineApi;
    const list = api.list.bind(api);
    let calls = 0;
    vi.spyOn(api, 'list').mockImplementation(async () => {
      const answer = await list();
      if (calls++ === 0) await new Promise((r) => setTimeout(r, 20));
      return answer;
    });
    const first = store.reload();
    fake.parts.engine = [X1];
    await store.reload();
    await first;
    expect(store.engines.map((r) => r.engineId)).toEqual([BUILTIN_RECORD.engineId, 'x1']);
  });

  it('switches to an engine of the variant, saves it, and sends its options then Threads and Hash', async () => {
    const store = useEngineStore();
    await store.reload();
    await store.setActiveEngine('x1');
    await store.setActiveEngine('j1');
    await store.setActiveEngine('j1');
    expect(starts()).toEqual(['j1']);
    expect(useSettingsStore().engine.activeEngineIdJieqi).toBe('j1');
    expect(sent()).toEqual(['setoption name Style value solid', 'setoption name Threads value 1', 'setoption name Hash value 64']);
  });

  it('ignores a second choice while a switch runs, and lets others wait for it', async () => {
    const store = useEngineStore();
    await store.reload();
    const first = store.setActiveEngine('j1');
    await store.setActiveEngine('j2');
    await store.waitForSwitch();
    await first;
    expect(starts()).toEqual(['j1']);
  });

  it('destroys the engine when the variant has none', async () => {
    fake.parts.engine = [X1];
    const store = useEngineStore();
    await store.reload();
    await store.syncVariantEngine();
    expect(fake.calls.map(([n]) => n)).toContain('engine_destroy');
    expect(starts()).toEqual([]);
  });

  it.each([
    ['an executable file', '/e/new-engine', '引擎"new-engine"已添加', { name: 'new-engine', protocol: 'ucci' }],
    ['an ".exe" name', '/e/Big.EXE', '引擎"Big"已添加', { name: 'Big', protocol: 'uci' }],
    ['a file without an execute bit', '/e/plain.txt', '请选择 .exe 可执行文件', null],
    ['a missing file', '/e/none', '请选择 .exe 可执行文件', null],
    ['a listed engine', '/e/dravonix', '该引擎已存在请勿重复添加', null],
    ['a file the probe refuses', '/e/broken', '引擎添加失败请更换文件', null],
  ])('adds %s', async (_, path, text, added) => {
    const store = useEngineStore();
    await store.reload();
    const answer = await store.addEngine(path, 'jieqi').catch((e: Error) => e.message);
    expect(answer).toBe(text);
    const record = store.engines.find((r) => r.path === path && r.engineId !== 'j1');
    if (added) expect(record).toMatchObject({ ...added, comm: 'process', path, variant: 'jieqi' });
    else expect(record).toBeUndefined();
  });

  it('saves edited parameters with the arguments trimmed', async () => {
    const store = useEngineStore();
    await store.reload();
    await store.saveEngineParams('j2', { name: 'Two', launchArgs: '  -q  ', options: [{ name: 'Hash', value: '32' }] });
    expect(fake.parts.engine[1]).toMatchObject({ engineId: 'j2', name: 'Two', launchArgs: '-q', options: [{ name: 'Hash', value: '32' }] });
  });

  it('deletes the active engine, clears the identifiers naming it and activates the next', async () => {
    const store = useEngineStore();
    await store.reload();
    await store.setActiveEngine('j1');
    useSettingsStore().engine.activeEngineId = 'j1';
    await store.deleteEngine('j1');
    expect(fake.parts.engine.map((r: any) => r.engineId)).toEqual(['j2', 'x1']);
    expect(useSettingsStore().engine.activeEngineId).toBe('');
    expect(useSettingsStore().engine.activeEngineIdJieqi).toBe('j2');
    expect(starts()).toEqual(['j1', 'j2']);
  });

  it('marks process engines whose file is gone', async () => {
    const store = useEngineStore();
    await store.reload();
    await store.checkMissing();
    expect(store.missing).toEqual({ j1: false, j2: true, x1: true });
  });

  it('fetches the nodes once, follows a node that changed variant, and offers the others of the variant', async () => {
    fake.parts.engine = [J1, NODE_REC];
    const store = useEngineStore();
    await store.reload();
    const fetch = vi.fn(async () => [{ name: 'n1', variant: 'jieqi' as const }, { name: 'n2', variant: 'jieqi' as const }, { name: 'n3', variant: 'xq' as const }]);
    await store.loadNodes(fetch);
    await store.loadNodes(fetch);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(fake.parts.engine[1]).toMatchObject({ engineId: 'cloud-n1', variant: 'jieqi' });
    expect(store.nodeOffers().map((n) => n.name)).toEqual(['n2']);
    await expect(store.chooseNode('n3')).rejects.toThrow('该云节点属于其他棋种');
  });

  it('saves a chosen node as a record and connects to it', async () => {
    const store = useEngineStore();
    await store.reload();
    await store.loadNodes(async () => [{ name: 'n2', variant: 'jieqi' }]);
    await store.chooseNode('n2');
    expect(fake.parts.engine.at(-1)).toEqual({ engineId: 'cloud-n2', comm: 'websocket', name: 'n2', node: 'n2', variant: 'jieqi', protocol: 'uci' });
    expect(useSettingsStore().engine.activeEngineIdJieqi).toBe('cloud-n2');
  });

  it('saves a thread count into the active record and sends it to the live engine', async () => {
    const store = useEngineStore();
    await store.reload();
    await store.setActiveEngine('j1');
    await store.saveOption('Threads', 4);
    await store.saveOption('Hash', 512);
    expect((fake.parts.engine[0] as EngineRecord).options).toEqual([{ name: 'Hash', value: '512' }, { name: 'Style', value: 'solid' }, { name: 'Empty', value: '' }, { name: 'Threads', value: '4' }]);
    expect(sent().slice(-2)).toEqual(['setoption name Threads value 4', 'setoption name Hash value 512']);
  });
});
