// @vitest-environment happy-dom
import { mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import TDesign from 'tdesign-vue-next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../../tests/fake-native';
import { useBridgeSchemeStore } from '../../stores/bridge-scheme';
import { useSettingsStore } from '../../stores/settings';
import SchemeEditor from './SchemeEditor.vue';

vi.mock('../../schemes/picture', async (original) => ({
  ...(await original<typeof import('../../schemes/picture')>()),
  cropPng: vi.fn(async () => 'CROPPED'),
}));

// The head of a PNG of the given size: enough for the preview to know the picture's size.
function pngOfSize(width: number, height: number): string {
  const bytes = new Uint8Array(33);
  bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  new DataView(bytes.buffer).setUint32(16, width);
  new DataView(bytes.buffer).setUint32(20, height);
  return btoa(String.fromCharCode(...bytes));
}

const stored = (id: string, move: Record<string, unknown> = {}) => ({
  format: 'tolvane-scheme', version: 1, id, name: id, sortNum: 10, window: { title: '天天象棋', className: 'Game' },
  recognize: { mode: 'stable' }, move: { interactMode: 'auto', pollInterval: 250, ...move }, actions: {},
});

let fake: FakeNative;
let wrapper: VueWrapper;

beforeEach(() => {
  vi.useFakeTimers();
  setActivePinia(createPinia());
  document.body.innerHTML = '';
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  wrapper?.unmount();
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete window.tvShell;
});

const settle = () => vi.advanceTimersByTimeAsync(0);

async function open(current = 'a', script: Parameters<typeof createFakeNative>[0] = {}) {
  fake = createFakeNative({
    windows: [
      { hwnd: 100, title: '天天象棋', className: 'Game' },
      { hwnd: 101, title: '天天象棋', className: 'Game' },
      { hwnd: 102, title: '', className: 'Tip' },
      { hwnd: 103, title: 'Tolvane揭棋', className: 'tolvane' },
      { hwnd: 104, title: 'QQ象棋', className: 'QQ', minimized: true },
    ],
    screens: { 100: pngOfSize(960, 720) },
    ...script,
  });
  fake.schemes.set('a', stored('a'));
  fake.schemes.set('b', stored('b', { moveDelay: 120 }));
  fake.parts.setting = { bridge: { currentSchemeId: current } };
  window.tvShell = fake.shell;
  await useSettingsStore().initialize();
  wrapper = mount(SchemeEditor, { props: { visible: true }, global: { plugins: [TDesign] }, attachTo: document.body });
  await settle();
  return wrapper;
}

const el = (selector: string) => document.querySelector(selector) as HTMLElement;
const text = (selector: string) => el(selector)?.textContent?.trim() ?? '';
const checkedIn = (field: string) => text(`[data-field="${field}"] .t-is-checked`);
const pick = (field: string, label: string) =>
  [...document.querySelectorAll(`[data-field="${field}"] label`)].find((l) => l.textContent?.trim() === label) as HTMLElement;
const select = (field: string) => wrapper.findAllComponents({ name: 'TSelect' }).find((s) => s.attributes('data-field') === field)!;
// The newest button of that label (dialogs that are gone may linger hidden).
const button = (label: string) => [...document.querySelectorAll('button')].reverse().find((b) => b.textContent?.trim() === label) as HTMLElement;
// The messages shown, oldest first.
const toasts = () => [...document.querySelectorAll('.t-message')].map((m) => m.textContent?.trim());
const type = async (selector: string, value: string) => {
  const input = el(selector) as HTMLInputElement;
  input.value = value;
  input.dispatchEvent(new Event('input', { bubbles: true }));
  await settle();
};
const saves = () => fake.calls.filter(([name]) => name === 'scheme_save').map(([, args]) => args);

describe('scheme editor', () => {
  it('opens the current scheme: poll 250 shows 标准, choosing 标准 saves 300', async () => {
    await open();
    expect(text('[data-dialog="scheme-editor"]')).toContain('连线方案');
    expect((el('[data-field="name"] input') as HTMLInputElement).value).toBe('a');
    expect(checkedIn('pollInterval')).toBe('标准');
    expect(checkedIn('moveDelay')).toBe('快 50ms');
    pick('pollInterval', '标准').click();
    button('保存').click();
    await settle();
    expect(saves()[0]).toMatchObject({ scheme: { id: 'a', move: { pollInterval: 300, moveDelay: 50 } }, oldId: 'a' });
    expect(toasts()).toEqual(['方案已保存']);
  });

  it('shows a delay that is no preset as 自定义, and clamps what is typed', async () => {
    await open('b');
    expect(checkedIn('moveDelay')).toBe('自定义');
    const number = wrapper.findAllComponents({ name: 'TInputNumber' })[0];
    number.vm.$emit('change', 7);
    await settle();
    button('保存').click();
    await settle();
    expect(saves()[0]).toMatchObject({ scheme: { move: { moveDelay: 20 } } });
  });

  it('asks before a switch loses changes; 继续编辑 keeps the form', async () => {
    await open();
    await type('[data-field="name"] input', '改过的名字');
    select('scheme').vm.$emit('change', 'b');
    await settle();
    expect(document.body.textContent).toContain('有改动还没保存，切换会丢');
    button('继续编辑').click();
    await settle();
    expect((el('[data-field="name"] input') as HTMLInputElement).value).toBe('改过的名字');
    select('scheme').vm.$emit('change', 'b');
    await settle();
    button('不保存切换').click();
    await settle();
    expect((el('[data-field="name"] input') as HTMLInputElement).value).toBe('b');
  });

  it('lists titled windows but ours once each, and names a new scheme after the chosen one', async () => {
    await open();
    const options = (select('windowTitle').props('options') as { label: string }[]).map((o) => o.label);
    expect(options).toEqual(['天天象棋', 'QQ象棋（已最小化）']);
    button('新建方案').click();
    await settle();
    expect((el('[data-field="name"] input') as HTMLInputElement).value).toBe('新方案');
    select('windowTitle').vm.$emit('change', 'QQ象棋');
    await settle();
    expect((el('[data-field="name"] input') as HTMLInputElement).value).toBe('QQ象棋');
    expect(toasts()).toEqual(['窗口「QQ象棋」已最小化']);
    button('保存').click();
    await settle();
    expect(saves()[0]).toMatchObject({ scheme: { id: '新方案', name: 'QQ象棋', window: { title: 'QQ象棋', className: 'QQ' } }, oldId: null });
    // The saved scheme, under the id the save gave it, is the one 连线 uses next.
    expect(useBridgeSchemeStore().currentScheme).toMatchObject({ name: 'QQ象棋', window: { title: 'QQ象棋' } });
  });

  it('cuts restart templates in picture pixels from a picture shown at half size, not boxes under 10 × 10', async () => {
    await open();
    expect(el('[data-preview-picture]').getAttribute('width')).toBe('480');
    button('从画面截取').click();
    await settle();
    const drag = async (from: [number, number], to: [number, number]) => {
      el('[data-preview] .stage').dispatchEvent(new MouseEvent('mousedown', { button: 0, clientX: from[0], clientY: from[1], bubbles: true }));
      window.dispatchEvent(new MouseEvent('mousemove', { clientX: to[0], clientY: to[1] }));
      window.dispatchEvent(new MouseEvent('mouseup', { clientX: to[0], clientY: to[1] }));
      await settle();
    };
    await drag([10, 10], [14, 30]); // 8 × 40 picture pixels
    await drag([10, 10], [30, 30]); // 40 × 40
    button('保存').click();
    await settle();
    expect(saves()[0].scheme.actions.autoRestart.templates).toEqual([
      { png: 'CROPPED', x: 20, y: 20, w: 40, h: 40, baseWidth: 960, baseHeight: 720 },
    ]);
    expect(el('[data-mark="template"]').getAttribute('title')).toBe('区域 (20, 20, 40, 40)，点击删除');
    expect(text('[data-action="crop"]')).toBe('从画面截取');
  });

  it('records click points: a click a fixed point, a drag an image point, renumbered when one goes', async () => {
    await open();
    (el('[data-field="clickPointsEnabled"]') as HTMLElement).click();
    await settle();
    const stage = () => el('[data-preview] .stage');
    const at = (type: string, x: number, y: number, target: EventTarget = window) =>
      target.dispatchEvent(new MouseEvent(type, { button: 0, clientX: x, clientY: y, bubbles: true }));
    at('mousedown', 50, 60, stage());
    at('mouseup', 51, 61);
    await settle();
    at('mousedown', 100, 100, stage());
    at('mousemove', 120, 130);
    at('mouseup', 120, 130);
    await settle();
    expect([...document.querySelectorAll('[data-mark="point"]')].map((m) => m.getAttribute('title'))).toEqual([
      '截图坐标 (102, 122)，点击删除', '区域 (200, 200, 40, 60)，点击删除',
    ]);
    (document.querySelector('[data-action="remove-point"]') as HTMLElement).click();
    button('保存').click();
    await settle();
    expect(saves()[0].scheme.actions.clickPoints).toEqual([
      { name: '点击1', x: 200, y: 200, w: 40, h: 60, png: 'CROPPED', baseWidth: 960, baseHeight: 720 },
    ]);
  });

  it('shows the retry text while capturing fails, then the picture again', async () => {
    await open('a', { screenFailures: ['截屏任务失败: gone', '截屏任务失败: gone'] });
    expect(text('[data-preview-placeholder]')).toBe('画面抓取失败，正在自动重试');
    await vi.advanceTimersByTimeAsync(200);
    expect(text('[data-preview-placeholder]')).toBe('画面抓取失败，正在自动重试');
    await vi.advanceTimersByTimeAsync(200);
    expect(el('[data-preview-picture]')).toBeTruthy();
    expect(fake.calls.filter(([n]) => n === 'os_capture_screen').map(([, a]) => a)).toEqual(Array(3).fill({ options: { hwnd: 100 } }));
  });

  it('captures the general scheme only on demand, of the window picked for it', async () => {
    await open('generic');
    expect(text('[data-preview-placeholder]')).toBe('从下方选择对局窗口预览画面');
    expect(document.querySelector('[data-action="delete"]')).toBeNull();
    expect(el('[data-field="name"] input').hasAttribute('readonly')).toBe(true);
    select('previewWindow').vm.$emit('change', '天天象棋');
    await settle();
    await vi.advanceTimersByTimeAsync(1000);
    expect(fake.calls.filter(([n]) => n === 'os_capture_screen')).toHaveLength(1);
  });

  it('deletes the scheme after asking, restores the builtin ones and opens the scheme folder', async () => {
    await open();
    button('删除方案').click();
    await settle();
    expect(document.body.textContent).toContain('「a」删掉就找不回来了，确定删？');
    button('删除').click();
    await settle();
    expect(fake.calls).toContainEqual(['scheme_delete', { schemeId: 'a' }]);
    expect((el('[data-field="name"] input') as HTMLInputElement).value).toBe('通用方案');
    expect(useSettingsStore().bridge.currentSchemeId).toBe('generic');
    button('恢复内置方案').click();
    await settle();
    button('打开方案文件夹').click();
    await settle();
    expect(fake.calls).toContainEqual(['file_open_path', { path: '/opt/tolvane/schemes' }]);
    expect(toasts()).toEqual(['方案已删除', '已恢复 1 个内置方案']);
    expect(useBridgeSchemeStore().schemes.map((s) => s.id)).toEqual(['generic', 'b']);
  });

  it('reads restart templates from image files, saying which could not be read', async () => {
    await open('a', { dialogs: { selectFile: [], selectFiles: [['/img/重开.png', '/img/gone.png']], saveDialog: [] } });
    fake.files.set('/img/重开.png', new Uint8Array([1, 2, 3]));
    button('添加按钮图片').click();
    await settle();
    expect(toasts()).toEqual(['图片读取失败']);
    button('保存').click();
    await settle();
    expect(saves()[0].scheme.actions.autoRestart.templates).toEqual([{ png: 'AQID' }]);
  });

  it('looks the window up at most once a second while refreshing every 200 ms', async () => {
    await open();
    const count = (name: string) => fake.calls.filter(([n]) => n === name).length;
    const [lists, shots] = [count('os_get_windows'), count('os_capture_screen')];
    await vi.advanceTimersByTimeAsync(1000);
    expect(count('os_capture_screen') - shots).toBe(5);
    expect(count('os_get_windows') - lists).toBe(1);
    await wrapper.setProps({ visible: false });
    const closed = count('os_capture_screen');
    await vi.advanceTimersByTimeAsync(1000);
    expect(count('os_capture_screen')).toBe(closed);
  });

  it('shows window titles and scheme names as text', async () => {
    await open('a', { windows: [{ hwnd: 100, title: '<img src=x onerror="window.hit=1">', className: 'Game' }] });
    await type('[data-field="name"] input', '<b>粗</b>');
    button('删除方案').click();
    await settle();
    expect(document.body.textContent).toContain('「<b>粗</b>」删掉就找不回来了，确定删？');
    expect(document.querySelector('.t-dialog b, .t-dialog img:not([data-preview-picture])')).toBeNull();
    expect((select('windowTitle').props('options') as { label: string }[])[0].label).toBe('<img src=x onerror="window.hit=1">');
  });

  it('asks before closing with changes, and says why a save failed', async () => {
    await open();
    await type('[data-field="name"] input', '通用方案');
    button('保存').click();
    await settle();
    expect(toasts()).toEqual(['「通用方案」是内置方案的名字，换一个']);
    button('取消').click();
    await settle();
    expect(document.body.textContent).toContain('有改动还没保存，直接关掉会丢');
    button('不保存关闭').click();
    await settle();
    expect(wrapper.emitted('closed')).toHaveLength(1);
    expect(wrapper.emitted('update:visible')).toEqual([[false]]);
  });
});
