import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../tests/fake-native';
import { useSettingsStore } from './settings';
import {
  activeTimeScheme, defaultSettings, defaultTimeScheme, migrateTimeSettings, repairVariant, type TimeScheme,
} from './settings-document';

let fake: FakeNative;
const win = globalThis as unknown as { window?: { tvShell?: unknown } };

beforeEach(() => {
  vi.useFakeTimers();
  setActivePinia(createPinia());
  fake = createFakeNative();
  win.window = { tvShell: fake.shell };
});
afterEach(() => {
  vi.useRealTimers();
  delete win.window;
});

const writes = () => fake.calls.filter(([name]) => name === 'setting_update');

async function started(stored: Record<string, unknown>) {
  fake.parts.setting = structuredClone(stored);
  const store = useSettingsStore();
  await store.initialize();
  return store;
}

describe('settings store', () => {
  it.each([
    ['no library group', {}, { activeLibraryPath: '', cloudLibraryEnabled: true, cloudTimeout: 5000, maxBookRound: 50, moveSelectionStrategy: 'bestScore' }],
    ['a library group without its time-out', { library: { activeLibraryPath: '/b.obk', cloudLibraryEnabled: false } },
      { activeLibraryPath: '/b.obk', cloudLibraryEnabled: false, cloudTimeout: 5000, maxBookRound: 50, moveSelectionStrategy: 'bestScore' }],
  ])('a stored document with %s keeps the defaults it lacks', async (_, stored, library) => {
    expect((await started(stored)).library).toEqual(library);
  });

  it('reads a stored "local" recognition service back as "cloud" and takes the version from the program', async () => {
    const store = await started({ vision: { server: 'local' } });
    expect([store.vision.server, store.app.version]).toEqual(['cloud', '1.1.0']);
  });

  it('runs the start once for every caller', async () => {
    const store = useSettingsStore();
    await Promise.all([store.initialize(), store.initialize()]);
    expect(fake.calls.filter(([name]) => name === 'setting_get')).toHaveLength(1);
  });

  it('writes the whole document once, 300 ms after the last of ten quick changes', async () => {
    const store = await started({});
    for (let i = 0; i < 10; i++) {
      store.engineSearch.multipv = (i % 5) + 1;
      await vi.advanceTimersByTimeAsync(250);
    }
    expect(writes()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(300);
    expect(writes()).toHaveLength(1);
    expect(writes()[0][1].data).toEqual(store.document());
  });

  it('writes a pending change at once when flushed', async () => {
    const store = await started({});
    store.gameSettings.showCoord = true;
    await store.flushPersist();
    expect(writes()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(writes()).toHaveLength(1);
  });

  it('logs a failed write and writes again with the next change', async () => {
    const store = await started({});
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const invoke = fake.shell.invoke;
    fake.shell.invoke = (name, args) => (name === 'setting_update' ? Promise.reject('磁盘已满') : invoke(name, args));
    store.gameSettings.showArrow = false;
    await vi.advanceTimersByTimeAsync(300);
    expect(error).toHaveBeenCalledWith('保存设置失败:', new Error('磁盘已满'));
    fake.shell.invoke = invoke;
    store.gameSettings.showArrow = true;
    await vi.advanceTimersByTimeAsync(300);
    expect(fake.parts.setting.gameSettings).toMatchObject({ showArrow: true });
    error.mockRestore();
  });

  it('keeps the defaults when the settings cannot be read, and says so to the caller', async () => {
    fake.shell.invoke = () => Promise.reject('poisoned lock: another task failed inside');
    const store = useSettingsStore();
    await expect(store.initialize()).rejects.toThrow('poisoned lock: another task failed inside');
    expect(store.document()).toEqual(defaultSettings());
  });

  it('sends the recognition service it is given', async () => {
    const store = await started({});
    await store.setVisionServer('local');
    expect(fake.calls.at(-1)).toEqual(['detect_set_server', { mode: 'local' }]);
  });
});

describe('start repairs and migrations', () => {
  it.each([
    ['a rule of "jieqi"', { gameRule: 'jieqi', variant: 'xq' }, { gameRule: 'tencent', variant: 'jieqi' }],
    ['the legacy flag', { jieqi: true, variant: 'xq', gameRule: 'asian' }, { gameRule: 'asian', variant: 'jieqi' }],
    ['another variant, under the build\'s lock', { variant: 'chess', gameRule: 'chinese' }, { gameRule: 'chinese', variant: 'jieqi' }],
  ])('the variant after %s', (_, game, wanted) => {
    const doc = defaultSettings();
    Object.assign(doc.gameSettings, game);
    repairVariant(doc);
    expect(doc.gameSettings).toMatchObject(wanted);
    expect(doc.gameSettings).not.toHaveProperty('jieqi');
  });

  it('without the lock another variant becomes "xq"', () => {
    const doc = defaultSettings();
    doc.gameSettings.variant = 'chess';
    repairVariant(doc, null);
    expect(doc.gameSettings.variant).toBe('xq');
  });

  it.each<[string, Record<string, unknown>, TimeScheme[] | undefined, unknown, Record<string, unknown>?]>([
    ['a scheme named 默认 takes the default name', {}, [{ ...defaultTimeScheme(), id: 'a', name: '默认' }],
      { engineSearch: {}, schemes: [{ ...defaultTimeScheme(), id: 'a' }] }],
    ['old search fields become the one scheme', { searchMode: 'depth', searchDepth: 12, searchTime: 3000, dynamicTime: true, ponderEnabled: true }, undefined,
      { engineSearch: { ponderEnabled: true }, schemes: [{ ...defaultTimeScheme(), searchDepth: 12, searchTime: 3000 }] }],
    ['a bridge pacing of 15 s becomes 5 s in the new scheme', { searchMode: 'time' }, undefined,
      { engineSearch: {}, schemes: [{ ...defaultTimeScheme(), stepTime: { opening: { enabled: true, rounds: 3, seconds: 5 }, elapsed: { enabled: false, minutes: 6, seconds: 0.5 } } }] },
      { stepTime: { opening: { enabled: true, rounds: 3, seconds: 15 }, elapsed: { enabled: false, minutes: 6, seconds: 0.5 } } }],
  ])('time settings: %s', (_, engineSearch, schemes, wanted, bridge = {}) => {
    const doc = defaultSettings();
    doc.engineSearch = structuredClone(engineSearch);
    Object.assign(doc.bridge, bridge);
    if (schemes) doc.time.schemes = structuredClone(schemes);
    doc.time.activeSchemeId = 'a';
    migrateTimeSettings(doc);
    expect({ engineSearch: doc.engineSearch, schemes: doc.time.schemes }).toEqual(wanted);
    expect(doc.bridge).not.toHaveProperty('stepTime');
  });

  it('moves the old connection fields into a scheme "我的方案2" when the first name is taken', async () => {
    fake.schemes.set('我的方案', { format: 'tolvane-scheme', version: 1, id: '我的方案', name: '我的方案' });
    const store = await started({
      bridge: { interactMode: 'send_message', pollInterval: 200, autoRestart: { enabled: true, templates: ['a.png', 'b.png'] },
        selectedWindow: { title: '天天象棋', className: 'Chrome' } },
    });
    expect(fake.schemes.get('我的方案2')).toMatchObject({
      format: 'tolvane-scheme', version: 1, id: '我的方案2', name: '我的方案2', sortNum: 10,
      window: { title: '天天象棋', className: 'Chrome' }, recognize: { mode: 'stable' },
      move: { interactMode: 'send_message', pollInterval: 200 },
      actions: { autoRestart: { enabled: true, templates: [{ png: '' }, { png: '' }] }, clickPointsEnabled: false, clickPoints: [] },
    });
    expect(store.bridge).not.toHaveProperty('interactMode');
    expect(fake.parts.setting.bridge).not.toHaveProperty('pollInterval');
  });

  it('keeps the old connection fields for the next start when the migration fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const invoke = fake.shell.invoke;
    fake.shell.invoke = (name, args) => (name === 'scheme_save' ? Promise.reject('磁盘只读') : invoke(name, args));
    const store = await started({ bridge: { pollInterval: 200 } });
    expect(store.bridge.pollInterval).toBe(200);
    expect(error).toHaveBeenCalledWith('旧连线配置迁移失败', new Error('磁盘只读'));
    error.mockRestore();
  });
});

describe('time schemes', () => {
  it('refuses to remove the only scheme', async () => {
    const store = await started({});
    expect(() => store.remove('timeDefault')).toThrow('至少保留一套时间方案');
  });

  it('removing the active scheme makes the first one active', async () => {
    const store = await started({});
    store.upsert({ ...defaultTimeScheme(), id: 'fast', name: '快棋', searchFlags: 0 });
    store.setActive('fast');
    expect(activeTimeScheme(store.document())).toMatchObject({ id: 'fast', searchFlags: 1 });
    store.remove('fast');
    expect(activeTimeScheme(store.document()).id).toBe('timeDefault');
  });
});

describe('skins', () => {
  it.each([
    ['the chosen skins', undefined, 'niupizhi', 'jade'],
    ['named skins', 'default', 'default', 'default'],
    ['unknown names, with a warning', '旧皮肤', 'default', 'default'],
  ])('are read by name: %s', async (_, name, board, piece) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const store = await started({ gameSettings: { boardSkin: 'niupizhi', pieceSkin: 'jade' } });
    expect([store.getBoardConfig(name).name, store.getPieceConfig(name).name]).toEqual([board, piece]);
    expect(warn).toHaveBeenCalledTimes(name === '旧皮肤' ? 2 : 0);
    warn.mockRestore();
  });
});
