// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import TDesign, { MessagePlugin } from 'tdesign-vue-next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative } from '../../../tests/fake-native';
import { useSettingsStore } from '../../stores/settings';
import TimeSchemeDialog from './TimeSchemeDialog.vue';

vi.mock('tdesign-vue-next', async (original) => ({
  ...(await original<typeof import('tdesign-vue-next')>()),
  MessagePlugin: { warning: vi.fn() },
}));

beforeEach(async () => {
  setActivePinia(createPinia());
  window.tvShell = createFakeNative().shell;
  document.body.innerHTML = '';
  vi.mocked(MessagePlugin.warning).mockClear();
  await useSettingsStore().initialize();
  mount(TimeSchemeDialog, { props: { visible: true }, global: { plugins: [TDesign] }, attachTo: document.body });
  await flushPromises();
});
afterEach(async () => {
  await useSettingsStore().flushPersist();
  delete window.tvShell;
});

const text = () => document.querySelector('[data-dialog="time-schemes"]')?.textContent ?? '';
const click = async (selector: string) => {
  (document.querySelector(selector) as HTMLElement).click();
  await flushPromises();
};
const names = () => useSettingsStore().time.schemes.map((s) => s.name);

describe('time scheme dialog', () => {
  it('shows the schemes with the one in use and every label of the editor', () => {
    for (const label of ['标准 18层', '使用中', '新增', '复制', '删除', '方案名', '每步用时', '最大深度', '层', '最大时间', '自动省时',
      '领先或大子换光后自动缩短思考时间，防止被对手耗时间', '出招节奏', '开局慢走', '前 ', ' 回合，每步 ', ' 秒 ', '终局提速', '下满 ', ' 分钟后，每步 ']) {
      expect(text()).toContain(label);
    }
  });

  it('adds a new scheme and copies the chosen one', async () => {
    await click('[data-time="add"]');
    expect(names()).toEqual(['标准 18层', '新方案']);
    await click('[data-time="copy"]');
    expect(names()).toEqual(['标准 18层', '新方案', '新方案副本']);
    const [, added, copied] = useSettingsStore().time.schemes;
    expect(added.id).not.toBe(copied.id);
    expect(added.searchDepth).toBe(18);
  });

  it('refuses to delete the last scheme, and after a delete chooses the first', async () => {
    await click('[data-time="remove"]');
    expect(MessagePlugin.warning).toHaveBeenCalledWith('至少保留一套时间方案');
    expect(names()).toEqual(['标准 18层']);
    await click('[data-time="add"]');
    await click('[data-time="remove"]');
    expect(names()).toEqual(['标准 18层']);
    expect(document.querySelector('li.chosen')?.textContent).toContain('标准 18层');
  });

  it('refuses to clear the last of the two limits', async () => {
    await click('[data-time="depth-on"]');
    expect(useSettingsStore().time.schemes[0].searchFlags).toBe(2);
    await click('[data-time="time-on"]');
    expect(MessagePlugin.warning).toHaveBeenCalledWith('最大深度与最大时间至少选一项');
    expect(useSettingsStore().time.schemes[0].searchFlags).toBe(2);
    await click('[data-time="auto"]');
    expect(useSettingsStore().time.schemes[0].searchFlags).toBe(6);
  });

  it('makes another scheme the one in use', async () => {
    await click('[data-time="add"]');
    await click('[data-time="use"]');
    const settings = useSettingsStore();
    expect(settings.time.activeSchemeId).toBe(settings.time.schemes[1].id);
  });
});
