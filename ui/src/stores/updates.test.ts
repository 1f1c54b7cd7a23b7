import { createPinia, setActivePinia } from 'pinia';
import { MessagePlugin } from 'tdesign-vue-next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative, type FakeScript } from '../../tests/fake-native';
import { useSettingsStore } from './settings';
import { noteLines, versionInfo } from './update-offer';
import { useUpdateStore } from './updates';

vi.mock('tdesign-vue-next', () => ({ MessagePlugin: { info: vi.fn(), error: vi.fn(), success: vi.fn() } }));

let fake: FakeNative;
const OFFER = { available: true, version: '1.2.0', date: '2026-12-01T08:00:00Z', body: '修复', downloadUrl: 'https://d/1.2.0.deb', forceUpdate: false, files: [{ size: 31457280 }] };

async function stores(script: Partial<FakeScript> = {}, ignoreVersion: string | null = null) {
  fake = createFakeNative(script);
  window.tvShell = fake.shell;
  const settings = useSettingsStore();
  await settings.initialize();
  settings.app.ignoreVersion = ignoreVersion;
  return { settings, updates: useUpdateStore() };
}

const failing = (command: string, text: string) => {
  const invoke = fake.shell.invoke;
  fake.shell.invoke = (name, args) => {
    if (name !== command) return invoke(name, args);
    fake.calls.push([name, structuredClone(args ?? {})]);
    return Promise.reject(new Error(text));
  };
};

beforeEach(() => {
  vi.stubGlobal('window', globalThis);
  setActivePinia(createPinia());
  vi.mocked(MessagePlugin.error).mockClear();
});
afterEach(async () => {
  await useSettingsStore().flushPersist();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('the check at start', () => {
  it.each([
    // offer, skipped version, dialog opened
    ['a new version', OFFER, null, 'confirm'],
    ['the skipped version', OFFER, '1.2.0', null],
    ['a forced update of the skipped version', { ...OFFER, forceUpdate: true }, '1.2.0', 'confirm'],
    ['no update', { available: false }, null, null],
  ])('%s', async (_, offer, skipped, dialog) => {
    const { updates } = await stores({ updateOffer: offer }, skipped);
    await updates.checkAtStart();
    expect(updates.dialog).toBe(dialog);
    expect(updates.latest.available).toBe(dialog !== null);
  });

  it('confirms the bundle, checks for an update, then fetches a newer bundle; a failing confirmation is only logged', async () => {
    const { updates } = await stores({ bundleOffer: { available: true, version: '1.1.3', downloadUrl: 'https://d/web.zip', changelog: '' } });
    failing('web_ready', '状态文件写入失败');
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await updates.startChecks();
    expect(error).toHaveBeenCalledWith('[WebBundle] 前端包确认失败:', new Error('状态文件写入失败'));
    const order = fake.calls.map(([n]) => n).filter((n) => /^(web_|updater_)/.test(n));
    expect(order).toEqual(['web_ready', 'updater_check', 'web_check', 'web_download']);
    expect(fake.calls.find(([n]) => n === 'web_download')![1]).toEqual({ url: 'https://d/web.zip', version: '1.1.3' });
  });

  it('logs a failing bundle check', async () => {
    const { updates } = await stores();
    failing('web_check', '前端资源检查失败: 超时');
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await updates.startChecks();
    expect(error).toHaveBeenCalledWith('[WebBundle] 前端包检查失败:', new Error('前端资源检查失败: 超时'));
  });
});

describe('the download', () => {
  it.each([
    // progress events as the application sends them, the progress afterwards
    ['an object', [{ status: 3, desc: '下载中', percentNumber: 42, totalSize: 100, transferredSize: 42 }], { status: 3, desc: '下载中', percent: 42, totalSize: 100, transferredSize: 42 }],
    ['JSON text', ['{"status":3,"desc":"下载中","percentNumber":7}'], { status: 3, desc: '下载中', percent: 7, totalSize: 0, transferredSize: 0 }],
    ['a finished download', [{ status: 3, desc: '下载中', percentNumber: 90 }, { status: 4, desc: '下载完成' }], { status: 4, desc: '下载完成', percent: 100, totalSize: 0, transferredSize: 0 }],
  ])('shows progress given as %s', async (_, events, progress) => {
    const { updates } = await stores({ updateOffer: OFFER, updateProgress: events });
    await updates.checkAtStart();
    await updates.updateFromConfirm();
    expect({ ...updates.progress }).toEqual(progress);
  });

  it('logs progress it cannot read', async () => {
    const { updates } = await stores({ updateOffer: OFFER, updateProgress: ['{status:'] });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await updates.checkAtStart();
    await updates.updateFromConfirm();
    expect(error).toHaveBeenCalledWith('[Updater] Failed to parse update message:', '{status:');
  });

  it('after a download clears the skipped version, hides the tag and closes the progress 2000 ms later', async () => {
    const { settings, updates } = await stores({ updateOffer: OFFER }, '1.0.9');
    await updates.checkAtStart();
    vi.useFakeTimers();
    await updates.updateFromConfirm();
    expect(fake.calls.find(([n]) => n === 'updater_download')![1]).toEqual({ url: 'https://d/1.2.0.deb', version: '1.2.0' });
    expect(settings.app.ignoreVersion).toBeNull();
    expect(updates.latest.available).toBe(false);
    expect(updates.progressOpen).toBe(true);
    await vi.advanceTimersByTimeAsync(1999);
    expect(updates.progressOpen).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(updates.progressOpen).toBe(false);
  });

  it.each([
    [false, null],
    [true, 'confirm'],
  ])('a failing download (forced %s) says so, closes the progress and reopens %s', async (forceUpdate, dialog) => {
    const { updates } = await stores({ updateOffer: { ...OFFER, forceUpdate } });
    await updates.checkAtStart();
    failing('updater_download', '下载安装包失败: HTTP 404');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await updates.updateFromConfirm();
    expect(MessagePlugin.error).toHaveBeenCalledWith('下载更新失败，请稍后重试。');
    expect(updates.progressOpen).toBe(false);
    expect(updates.dialog).toBe(dialog);
  });

  it('skipping the version remembers it and hides the tag', async () => {
    const { settings, updates } = await stores({ updateOffer: OFFER });
    await updates.checkAtStart();
    updates.ignoreVersion();
    expect(settings.app.ignoreVersion).toBe('1.2.0');
    expect([updates.latest.available, updates.dialog]).toEqual([false, null]);
  });
});

describe('the checks by hand', () => {
  it.each([
    // from, offer, what is said, dialog
    ['settings', { available: false }, ['success', '当前已是最新版本（v1.1.0）'], null],
    ['settings', OFFER, null, 'found'],
    ['settings', { ...OFFER, forceUpdate: true }, null, 'confirm'],
    ['help', { ...OFFER, forceUpdate: true }, null, 'found'],
  ] as const)('from %s with %j', async (from, offer, said, dialog) => {
    const { updates } = await stores({ updateOffer: offer });
    await updates.checkByHand(from);
    expect(MessagePlugin.info).toHaveBeenCalledWith('正在检查更新...');
    if (said) expect(MessagePlugin[said[0]]).toHaveBeenCalledWith(said[1]);
    expect(updates.dialog).toBe(dialog);
  });

  it('a failing check or download says so', async () => {
    const { updates } = await stores({ updateOffer: OFFER });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await updates.checkByHand('help');
    failing('updater_download', '下载中断: 连接被重置');
    await updates.updateFromFound();
    expect(MessagePlugin.error).toHaveBeenCalledWith('更新包下载失败请稍后重试');
    expect(updates.progressOpen).toBe(false);
    failing('updater_check', '更新检查失败: 超时');
    await updates.checkByHand('settings');
    expect(MessagePlugin.error).toHaveBeenCalledWith('检查更新失败，请稍后重试。');
  });
});

describe('version information', () => {
  it.each([
    ['notes as text', { body: '第一行\n第二行' }, '第一行\n第二行'],
    ['notes as a list', { body: [{ note: '修复连线' }, { note: '新皮肤' }] }, '修复连线\n新皮肤'],
    ['no notes', {}, ''],
  ])('%s', (_, offer, notes) => {
    expect(versionInfo(offer as never).releaseNotes).toBe(notes);
  });

  it('gives the date in zh-CN and the size in MB with one decimal', () => {
    const info = versionInfo(OFFER as never);
    expect(info.releaseDate).toBe(new Date(OFFER.date).toLocaleDateString('zh-CN'));
    expect(info.fileSize).toBe('30.0 MB');
    expect(versionInfo({ version: '1' }).fileSize).toBe('');
  });

  it('lays out "### " lines as headings and "- " lines as items', () => {
    expect(noteLines('### 新功能\n- 悬浮窗\n普通一行')).toEqual([
      { kind: 'heading', text: '新功能' }, { kind: 'item', text: '悬浮窗' }, { kind: 'text', text: '普通一行' },
    ]);
  });
});
