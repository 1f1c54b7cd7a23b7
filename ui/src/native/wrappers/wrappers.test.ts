import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../../tests/fake-native';
import {
  automationCommands, bookCommands, captureCommands, clipboard, detectionCommands, dialogCommands,
  engineCommands, enginePriority, fileCommands, recordCommands, schemeCommands, settingsCommands,
  systemCommands, updateCommands, windowEffectCommands,
} from '.';

let fake: FakeNative;
const win = globalThis as unknown as { window?: { tvShell?: unknown } };
beforeEach(() => {
  fake = createFakeNative({ engineProbes: { '/e/eng': { name: 'E' } }, books: { 'b.obk': {} } });
  win.window = { tvShell: fake.shell };
});
afterEach(() => {
  delete win.window;
});

const engine = { engineId: 'e1', comm: 'process', name: '引擎', path: '/e/eng' };

// Each wrapper with the command and the argument object it sends.
const SHAPES: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
  ['settings get', () => settingsCommands.get(), 'setting_get', {}],
  ['settings update', () => settingsCommands.update({ app: {} }), 'setting_update', { data: { app: {} } }],
  ['scheme list', () => schemeCommands.list(), 'scheme_list', {}],
  ['scheme save, new', () => schemeCommands.save({ format: 'tolvane-scheme', version: 1, id: 'x', name: '新方案' }, null),
    'scheme_save', { scheme: { format: 'tolvane-scheme', version: 1, id: 'x', name: '新方案' }, oldId: null }],
  ['scheme delete', () => schemeCommands.remove('新方案'), 'scheme_delete', { schemeId: '新方案' }],
  ['scheme restore', () => schemeCommands.restoreBuiltin(), 'scheme_restore_builtin', {}],
  ['engine list', () => engineCommands.list(), 'engine_list', {}],
  ['engine save', () => engineCommands.saveBatch([engine]), 'engine_save_batch', { engines: [engine] }],
  ['engine probe', () => engineCommands.probe('/e/eng'), 'engine_probe', { path: '/e/eng' }],
  ['engine start', () => engineCommands.start(engine, 'idle'), 'engine_start', { engineConfig: { ...engine, priority: 'idle' } }],
  ['engine send', () => engineCommands.send('isready'), 'engine_send', { command: 'isready' }],
  ['engine alive', () => engineCommands.isAlive(), 'engine_is_alive', {}],
  ['engine destroy', () => engineCommands.destroy(), 'engine_destroy', {}],
  ['record list', () => recordCommands.list(), 'manual_list', {}],
  ['record get', () => recordCommands.get('m'), 'manual_get', { id: 'm' }],
  ['record create', () => recordCommands.create({ manualId: 'm' }), 'manual_create', { manual: { manualId: 'm' } }],
  ['record update', () => recordCommands.update('m', { name: 'n' }), 'manual_update', { id: 'm', updates: { name: 'n' } }],
  ['record delete', () => recordCommands.remove('m'), 'manual_delete', { id: 'm' }],
  ['record batch create', () => recordCommands.batchCreate([{ manualId: 'a' }]), 'manual_batch_create', { manuals: [{ manualId: 'a' }] }],
  ['record batch delete', () => recordCommands.batchRemove(['a']), 'manual_batch_delete', { ids: ['a'] }],
  ['book list', () => bookCommands.list(), 'book_list', {}],
  ['book save', () => bookCommands.saveBatch([{ path: 'b.obk' }]), 'book_save_batch', { libraries: [{ path: 'b.obk' }] }],
  ['book clear', () => bookCommands.clearCache(), 'book_clear_cache', {}],
  ['book warm-up', () => bookCommands.warmup('b.obk'), 'book_warmup', { filePath: 'b.obk' }],
  ['book query', () => bookCommands.queryPosition('b.obk', '123', { limit: 5 }), 'book_query_position',
    { params: { filePath: 'b.obk', position: '123', options: { limit: 5 } } }],
  ['book config', () => bookCommands.setConfig({ cloudTimeout: 3000 }), 'book_set_config', { config: { cloudTimeout: 3000 } }],
  ['capture acquire', () => captureCommands.acquire(7), 'wgc_session_acquire', { hwnd: 7 }],
  ['capture release', () => captureCommands.release(7), 'wgc_session_release', { hwnd: 7 }],
  ['recognition server', () => detectionCommands.setServer('cloud'), 'detect_set_server', { mode: 'cloud' }],
  ['click move', () => automationCommands.sendMessageMove({ hwnd: 7 }), 'automation_send_message_move', { options: { hwnd: 7 } }],
  ['windows', () => systemCommands.getWindows(), 'os_get_windows', {}],
  ['screenshot of a window', () => systemCommands.captureScreen(7), 'os_capture_screen', { options: { hwnd: 7 } }],
  ['sleep', () => systemCommands.sleep(0), 'os_sleep', { ms: 0 }],
  ['float state', () => systemCommands.saveWindowState(true, false, 36), 'os_save_window_state',
    { floatMode: true, floatBoardVisible: false, chromeHeight: 36 }],
  ['window size', () => systemCommands.setWindowSize(420, 600), 'os_set_window_size', { width: 420, height: 600 }],
  ['open address', () => systemCommands.openExternal('https://x'), 'os_open_external', { url: 'https://x' }],
  ['write file', () => fileCommands.writeBinaryFile('/r/a.gif', 'AAEC'), 'file_write_binary_file', { path: '/r/a.gif', base64Data: 'AAEC' }],
  ['write text', () => fileCommands.writeTextFile('/r/a.pgn', '1.'), 'file_write_text_file', { path: '/r/a.pgn', content: '1.' }],
  ['exists', () => fileCommands.exists('/r/a.pgn'), 'file_exists', { path: '/r/a.pgn' }],
  ['save dialog', () => dialogCommands.showSaveDialog({ title: '保存', defaultPath: 'TV_.gif', filters: [] }),
    'dialog_show_save_dialog', { options: { title: '保存', defaultPath: 'TV_.gif', filters: [] } }],
  ['select file', () => dialogCommands.selectFile(), 'effect_select_file', {}],
  ['restore window', () => windowEffectCommands.restoreWindow(true), 'effect_restore_window', { jieqi: true }],
  ['update check', () => updateCommands.check('https://s'), 'updater_check', { url: 'https://s/api/app-versions/latest/deduruv-idozo' }],
  ['bundle check', () => updateCommands.webCheck('https://s'), 'web_check', { url: 'https://s/api/web-bundles/latest/deduruv-idozo' }],
  ['bundle ready', () => updateCommands.webReady(), 'web_ready', {}],
];

describe('command wrappers', () => {
  it.each(SHAPES)('%s sends its arguments', async (_, run, command, args) => {
    // Whether FakeNative accepts the call is not the point here.
    await run().catch(() => {});
    expect(fake.calls.at(-1)).toEqual([command, args]);
  });

  it('rejects with the application error text', async () => {
    await expect(engineCommands.send('go')).rejects.toThrow(new Error('引擎未运行'));
    await expect(recordCommands.create({ manualId: 'm' }).then(() => recordCommands.create({ manualId: 'm' })))
      .rejects.toThrow('manualId=m 已存在');
  });

  it('maps book rows to the interface names', async () => {
    fake.script.books['b.obk'] = {
      '99': [{ positionHash: '99', moveCode: 'h2e2', score: 12, countWin: 3, countDraw: 2, countLost: 1, valid: false, memo: '中炮', index: 0 }],
    };
    expect(await bookCommands.queryPosition('b.obk', '99')).toEqual([
      { move: 'h2e2', score: 12, countWin: 3, countDraw: 2, countLost: 1, enable: false, remark: '中炮' },
    ]);
  });

  it.each([
    ['auto', 4, 'idle'],
    ['auto', 2, 'idle'],
    ['auto', 6, 'below_normal'],
    ['auto', undefined, 'below_normal'],
    ['above_normal', 2, 'above_normal'],
  ])('priority %s on %s processors is %s', (priority, processors, wanted) => {
    expect(enginePriority(priority, processors)).toBe(wanted);
  });

  it('ignores a clipboard image whose pixels do not fill it', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await clipboard.writeImage({ width: 2, height: 1, rgba: [1, 2, 3, 4] });
    expect(fake.calls).toEqual([]);
    expect(warn).toHaveBeenCalledWith('图片数据长度不匹配: 期望 8, 实际 4');
    const image = { width: 1, height: 1, rgba: [1, 2, 3, 4] };
    await clipboard.writeImage(image);
    expect(await clipboard.readImage()).toEqual(image);
    warn.mockRestore();
  });
});
