import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../tests/fake-native';
import { useBridgeSchemeStore } from './bridge-scheme';
import { useSettingsStore } from './settings';

let fake: FakeNative;
const win = globalThis as unknown as { window?: { tvShell?: unknown } };

const scheme = (id: string, more: Record<string, unknown> = {}) => ({
  format: 'tolvane-scheme', version: 1, id, name: id, sortNum: 10, window: { title: id, className: '' },
  recognize: { mode: 'stable' }, move: { interactMode: 'auto', pollInterval: 300 },
  actions: { autoRestart: { enabled: false, templates: [] }, clickPointsEnabled: false, clickPoints: [] }, ...more,
});

// The settings started with `bridge` stored and the schemes `extra` beside the general one.
async function started(bridge: Record<string, unknown>, extra: ReturnType<typeof scheme>[] = []) {
  fake = createFakeNative();
  for (const s of extra) fake.schemes.set(s.id, s);
  fake.parts.setting = { bridge };
  win.window = { tvShell: fake.shell };
  await useSettingsStore().initialize();
  return { settings: useSettingsStore(), schemes: useBridgeSchemeStore() };
}

beforeEach(() => {
  // The settings' delayed writes stay with the test that made them.
  vi.useFakeTimers();
  setActivePinia(createPinia());
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete win.window;
});

describe('scheme store', () => {
  it('is loaded by the settings start, a current id equal to a legacyId mapped to that scheme', async () => {
    const { settings, schemes } = await started({ currentSchemeId: 'tt-old' }, [scheme('天天象棋', { legacyId: 'tt-old' })]);
    expect(schemes.sortedSchemes.map((s) => s.id)).toEqual(['generic', '天天象棋']);
    expect(settings.bridge.currentSchemeId).toBe('天天象棋');
    expect(schemes.currentScheme?.id).toBe('天天象棋');
  });

  it('falls back to the general scheme, then the first, for an unknown current id', async () => {
    const { schemes } = await started({ currentSchemeId: 'gone' }, [scheme('a')]);
    expect(schemes.currentScheme?.id).toBe('generic');
    schemes.schemes = schemes.schemes.filter((s) => s.id !== 'generic');
    expect(schemes.currentScheme?.id).toBe('a');
  });

  it('loads an empty list when the program cannot list the schemes', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    fake = createFakeNative();
    win.window = { tvShell: fake.shell };
    fake.schemes = null as never; // listing throws
    const schemes = useBridgeSchemeStore();
    await schemes.load();
    expect(schemes.schemes).toEqual([]);
    expect(error.mock.calls[0][0]).toBe('加载连线方案失败');
  });

  it('saves a renamed current scheme in place and follows it with the current id', async () => {
    const { settings, schemes } = await started({ currentSchemeId: 'a' }, [scheme('a'), scheme('b')]);
    const saved = await schemes.save({ ...scheme('a'), name: 'c' } as never, 'a');
    expect(saved.id).toBe('c');
    expect(schemes.schemes.map((s) => s.id)).toEqual(['generic', 'c', 'b']);
    expect(settings.bridge.currentSchemeId).toBe('c');
    await schemes.save({ ...scheme('新方案') } as never, null);
    expect(schemes.schemes.map((s) => s.id)).toEqual(['generic', 'c', 'b', '新方案']);
    expect(fake.calls.at(-1)).toEqual(['scheme_save', { scheme: scheme('新方案'), oldId: null }]);
  });

  it.each([
    ['the current scheme', 'a', 'generic', ['generic', 'b']],
    ['another scheme', 'b', 'a', ['generic', 'a']],
  ])('deleting %s', async (_, id, current, left) => {
    const { settings, schemes } = await started({ currentSchemeId: 'a' }, [scheme('a'), scheme('b')]);
    await schemes.remove(id);
    expect(settings.bridge.currentSchemeId).toBe(current);
    expect(schemes.schemes.map((s) => s.id)).toEqual(left);
  });

  it('refuses to delete the general scheme', async () => {
    const { schemes } = await started({});
    await expect(schemes.remove('generic')).rejects.toThrow('通用方案不可删除');
    expect(fake.calls.some(([name]) => name === 'scheme_delete')).toBe(false);
  });

  it('restores the builtin schemes and lists them again', async () => {
    const { schemes } = await started({});
    fake.schemes.delete('generic');
    await schemes.load();
    expect(schemes.schemes).toEqual([]);
    expect(await schemes.restoreBuiltin()).toBe(1);
    expect(schemes.schemes.map((s) => s.id)).toEqual(['generic']);
  });

  it('makes the current scheme and a new blank one', async () => {
    const { settings, schemes } = await started({}, [scheme('a', { sortNum: 20 })]);
    schemes.setCurrent('a');
    expect(settings.bridge.currentSchemeId).toBe('a');
    expect(schemes.createBlankScheme()).toMatchObject({ id: '新方案', sortNum: 30 });
  });
});
