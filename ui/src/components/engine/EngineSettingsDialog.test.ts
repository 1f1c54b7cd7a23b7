// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import TDesign from 'tdesign-vue-next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeEngineApi } from '../../../tests/doubles/engine-api';
import { createFakeNative, type FakeNative } from '../../../tests/fake-native';
import { installEngineFront } from '../../engine/engine-front';
import { useEngineStore } from '../../stores/engine';
import { useSettingsStore } from '../../stores/settings';
import { toast } from '../../toast';
import EngineSettingsDialog from './EngineSettingsDialog.vue';

let fake: FakeNative;
let toasts: string[];
beforeEach(async () => {
  setActivePinia(createPinia());
  fake = createFakeNative({
    executables: ['/e/dravonix-avx2'],
    engineProbes: { '/e/dravonix-avx2': { name: 'Dravonix', protocol: 'uci', options: [] } },
    dialogs: { selectFile: ['/e/dravonix-avx2'], selectFiles: [], saveDialog: [] },
  });
  fake.files.set('/e/dravonix-avx2', new Uint8Array(1));
  fake.parts.engine = [{ engineId: 'gone', comm: 'process', name: '旧引擎', path: '/e/old', protocol: 'ucci', variant: 'jieqi' }];
  window.tvShell = fake.shell;
  document.body.innerHTML = '';
  installEngineFront(fakeEngineApi().api);
  await useSettingsStore().initialize();
  toasts = [];
  for (const kind of ['success', 'error'] as const) {
    vi.spyOn(toast, kind).mockImplementation((text: string) => void toasts.push(text));
  }
});
afterEach(async () => {
  // A settings write still pending would run in the next test, and its store action would make
  // this test's Pinia the active one there.
  await useSettingsStore().flushPersist();
  delete window.tvShell;
  vi.restoreAllMocks();
});

const dialog = () => document.querySelector('[data-dialog="engine-settings"]') as HTMLElement;
const click = (selector: string, within: ParentNode = document) => (within.querySelector(selector) as HTMLElement).click();

async function open() {
  mount(EngineSettingsDialog, { props: { visible: true }, global: { plugins: [TDesign] }, attachTo: document.body });
  await vi.waitFor(() => expect(document.querySelector('[data-engine="gone"]')).not.toBeNull());
  await flushPromises();
}

describe('engine settings dialog', () => {
  it('lists the variant\'s engines, marks a missing file, and shows the search preferences', async () => {
    await open();
    const text = dialog().textContent ?? '';
    for (const label of ['添加引擎', '旧引擎', 'UCCI', '文件不存在', '后台思考', '引擎优先级', '候选箭头']) expect(text).toContain(label);
    expect(text).not.toContain('Tolvane引擎');
  });

  it('adds a picked engine file after probing it', async () => {
    await open();
    click('[data-action="add-engine"]');
    await vi.waitFor(() => expect(toasts).toEqual(['引擎"dravonix-avx2"已添加']));
    await flushPromises();
    expect(fake.parts.engine.at(-1)).toMatchObject({ name: 'dravonix-avx2', path: '/e/dravonix-avx2', variant: 'jieqi', protocol: 'uci' });
    expect(dialog().querySelectorAll('[data-engine]')).toHaveLength(2);
  });

  it('deletes an engine', async () => {
    await open();
    click('[data-engine="gone"] [data-action="delete-engine"]');
    await vi.waitFor(() => expect(toasts).toEqual(['引擎已删除']));
    await flushPromises();
    expect(fake.parts.engine).toEqual([]);
    await vi.waitFor(() => expect(useEngineStore().variantEngines).toEqual([]));
  });

  it('shows why an engine\'s options cannot be read', async () => {
    await open();
    click('[data-engine="gone"] [data-action="edit-engine"]');
    await vi.waitFor(() => expect(toasts).toEqual(['引擎参数读取失败：引擎文件不存在: /e/old']));
  });
});
