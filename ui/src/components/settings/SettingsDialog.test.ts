// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import TDesign from 'tdesign-vue-next';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeNative, type FakeNative } from '../../../tests/fake-native';
import { useSettingsStore } from '../../stores/settings';
import SettingsDialog from './SettingsDialog.vue';

let fake: FakeNative;
beforeEach(() => {
  setActivePinia(createPinia());
  fake = createFakeNative();
  window.tvShell = fake.shell;
  document.body.innerHTML = '';
});
afterEach(async () => {
  // A write still pending would run in the next test, and its store action would make this test's
  // Pinia the active one there.
  await useSettingsStore().flushPersist();
  delete window.tvShell;
});

async function open() {
  await useSettingsStore().initialize();
  const wrapper = mount(SettingsDialog, { props: { visible: true }, global: { plugins: [TDesign] }, attachTo: document.body });
  await flushPromises();
  return wrapper;
}

const dialogText = () => document.querySelector('[data-dialog="settings"]')?.textContent ?? '';

describe('settings dialog', () => {
  it('shows every group with its labels, and 揭棋 as the only rule', async () => {
    await open();
    for (const label of ['棋盘皮肤', '棋子皮肤', '显示&音效', '棋盘坐标', '分析箭头', '走棋音效', '预览棋盘', 'L 形箭头',
      '棋规', '揭棋', '连线', '连线提醒', '自动存谱', '识别服务', '本地环境', '线上环境', '当前版本', '1.1.0', '打开日志']) {
      expect(dialogText()).toContain(label);
    }
    expect(dialogText()).not.toContain('天天棋规');
  });

  it('offers the three xiangqi rules outside the Jieqi variant', async () => {
    await open();
    useSettingsStore().gameSettings.variant = 'xq';
    await flushPromises();
    for (const label of ['天天棋规', '中国棋规', '亚洲棋规']) expect(dialogText()).toContain(label);
  });

  it('switches a setting and the recognition service, and opens the log folder', async () => {
    await open();
    (document.querySelector('[data-setting="showCoord"]') as HTMLElement).click();
    const local = [...document.querySelectorAll('[data-setting="server"] label')].find((l) => l.textContent?.includes('本地环境'));
    (local as HTMLElement).click();
    (document.querySelector('[data-action="open-logs"]') as HTMLElement).click();
    await flushPromises();
    expect(useSettingsStore().gameSettings.showCoord).toBe(true);
    expect(fake.calls).toContainEqual(['detect_set_server', { mode: 'local' }]);
    expect(fake.calls.slice(-2)).toEqual([['os_get_log_dir', {}], ['file_open_path', { path: '/opt/tolvane/logs' }]]);
  });
});
