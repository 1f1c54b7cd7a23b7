// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import TDesign from 'tdesign-vue-next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../../tests/fake-native';
import { useBookPanel } from '../../library/book-panel-view';
import { useSettingsStore } from '../../stores/settings';
import LibraryDialog from './LibraryDialog.vue';

let fake: FakeNative;
beforeEach(() => {
  setActivePinia(createPinia());
  fake = createFakeNative({ dialogs: { selectFile: [], selectFiles: [['/b/new.OBK', '/b/game.pgn']], saveDialog: [] } });
  fake.parts.library.localLibraries = [{ path: '/b/main.obk' }, { path: '/b/side.obk' }];
  window.tvShell = fake.shell;
  document.body.innerHTML = '';
});
afterEach(async () => {
  await useSettingsStore().flushPersist();
  delete window.tvShell;
});

async function open() {
  await useSettingsStore().initialize();
  mount(LibraryDialog, { props: { visible: true }, global: { plugins: [TDesign] }, attachTo: document.body });
  await flushPromises();
}

const dialog = () => document.querySelector('[data-dialog="library"]')!;
const commands = () => fake.calls.map(([name]) => name).filter((name) => name.startsWith('book_'));

describe('开局库 dialog', () => {
  it('shows the library settings and the local books by file name, the first one active', async () => {
    await open();
    for (const label of ['启用云库', '云库超时', '着法策略', '取最高分', '随机取最高分', '完全随机', '脱谱回合', '本地库管理', '添加本地库',
      '红黑各走一步为一回合，超过此回合数强制使用引擎，不查开局库', 'main.obk', 'side.obk']) {
      expect(dialog().textContent).toContain(label);
    }
    expect(useSettingsStore().library.activeLibraryPath).toBe('/b/main.obk');
    expect(dialog().querySelector('[data-library="/b/main.obk"] [data-text="active"]')).not.toBeNull();
  });

  it('activates a clicked book and adds the chosen OBK files, and the shown book moves are asked again', async () => {
    await open();
    const shownBefore = useBookPanel().generation.value;
    (dialog().querySelector('[data-library="/b/side.obk"]') as HTMLElement).click();
    await flushPromises();
    expect(useSettingsStore().library.activeLibraryPath).toBe('/b/side.obk');
    (dialog().querySelector('[data-action="add-library"]') as HTMLElement).click();
    await flushPromises();
    await vi.waitFor(() =>
      expect((fake.parts.library.localLibraries as { path: string }[]).map((l) => l.path)).toEqual(['/b/main.obk', '/b/side.obk', '/b/new.OBK']));
    expect(commands()).toEqual(['book_list', 'book_clear_cache', 'book_warmup', 'book_save_batch']);
    expect(useBookPanel().generation.value).toBe(shownBefore + 1);
  });
});
