// @vitest-environment happy-dom
import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeNative, type FakeNative } from '../../tests/fake-native';
import { Game, recordFromGame } from '../packages/chess-game';
import { encodeGbk, writeManual } from '../packages/chess-manual';
import { XIANGQI_START_FEN } from '../packages/chess-shared';
import { useRecordStore } from '../stores/records';
import { createBridgeGameSaver } from './bridge-game-saver';
import { openRecordFile, saveRecordFile } from './record-files';
import { decodeRecordText } from './record-text';

let fake: FakeNative;
beforeEach(() => {
  setActivePinia(createPinia());
  fake = createFakeNative();
  window.tvShell = fake.shell;
});
afterEach(() => {
  delete window.tvShell;
});

function played(moves: string[], title = '测试对局') {
  const game = new Game(XIANGQI_START_FEN);
  moves.forEach((m) => game.play(m));
  return recordFromGame(game, { metadata: { Title: title, WhitePlayer: '红方棋手' } });
}

const PGN = writeManual('pgn', played(['h2e2', 'h9g7'])) as string;
const utf16 = (text: string, bigEndian: boolean) => {
  const out = new Uint8Array(2 + text.length * 2);
  out.set(bigEndian ? [0xfe, 0xff] : [0xff, 0xfe]);
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    out[2 + 2 * i + (bigEndian ? 1 : 0)] = code & 0xff;
    out[2 + 2 * i + (bigEndian ? 0 : 1)] = code >> 8;
  }
  return out;
};

describe('record files', () => {
  it.each([
    ['GBK without a mark', encodeGbk('红方棋手 炮二平五')],
    ['UTF-8 with its mark', new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode('红方棋手 炮二平五')])],
    ['UTF-16 LE with its mark', utf16('红方棋手 炮二平五', false)],
    ['UTF-16 BE with its mark', utf16('红方棋手 炮二平五', true)],
    ['UTF-8 without a mark', new TextEncoder().encode('红方棋手 炮二平五')],
  ])('decodes %s', (_, bytes) => {
    expect(decodeRecordText(bytes)).toBe('红方棋手 炮二平五');
  });

  it.each([
    ['/棋谱/A.PGN', new TextEncoder().encode(PGN), { moves: 2, white: '红方棋手' }],
    ['/棋谱/gbk.pgn', encodeGbk(PGN), { moves: 2, white: '红方棋手' }],
    ['/棋谱/a.txt', new Uint8Array(3), '暂不支持此棋谱文件，支持：pgn,xqf,pfc,mxq,che,cbl,dhtmlxq,fen'],
    ['/棋谱/empty.pgn', new Uint8Array(0), '读取文件内容为空'],
    ['/棋谱/one.fen', new TextEncoder().encode(`${XIANGQI_START_FEN}\n`), { moves: 0, white: undefined }],
  ])('opens %s', async (path, bytes, expected) => {
    fake.files.set(path, bytes);
    const answer = await openRecordFile(path).then(
      (record) => ({ moves: Object.keys(record!.moveTree.nodes).length - 1, white: record!.metadata.WhitePlayer }),
      (error: Error) => error.message,
    );
    expect(answer).toEqual(expected);
  });

  it('opens the picked file, and nothing when none is picked', async () => {
    fake.files.set('/棋谱/picked.pgn', new TextEncoder().encode(PGN));
    fake.script.dialogs.selectFile.push('/棋谱/picked.pgn');
    expect((await openRecordFile())?.metadata.Title).toBe('测试对局');
    expect(await openRecordFile()).toBeNull();
  });

  it.each([
    ['/out/game', undefined, '/out/game.pgn', '棋谱已保存'],
    ['/out/game.txt', undefined, '/out/game.pgn', '棋谱已保存'],
    ['/out/game.dhtmlxq', undefined, '/out/game.dhtmlxq', '棋谱已保存'],
    ['/out/game', 'xqf', '/out/game.xqf', '象棋巫师文件已导出'],
  ])('saves as %s (%s) to %s', async (chosen, kind, path, text) => {
    fake.script.dialogs.saveDialog.push(chosen);
    expect(await saveRecordFile(played(['h2e2']), kind, new Date(2026, 0, 2, 3, 4, 5))).toBe(text);
    expect(fake.files.has(path)).toBe(true);
    const dialog = fake.calls.find(([n]) => n === 'dialog_show_save_dialog')![1].options;
    expect(dialog.title).toBe('保存棋谱');
    expect(dialog.defaultPath).toBe(kind ? `测试对局.${kind}` : '测试对局');
    expect(dialog.filters.map((f: { extensions: string[] }) => f.extensions[0])).toEqual(['pgn', 'xqf', 'pfc', 'mxq', 'che', 'dhtmlxq', 'fen']);
  });

  it('writes PGN as UTF-8 text, names an untitled game by the time, and says why it cannot save', async () => {
    fake.script.dialogs.saveDialog.push('/out/game');
    const untitled = { ...played(['h2e2']), metadata: {} };
    await saveRecordFile(untitled, undefined, new Date(2026, 0, 2, 3, 4, 5));
    const write = fake.calls.find(([n]) => n === 'file_write_text_file')![1];
    expect(write.path).toBe('/out/game.pgn');
    expect(new TextDecoder().decode(fake.files.get('/out/game.pgn'))).toBe(write.content);
    expect(fake.calls.find(([n]) => n === 'dialog_show_save_dialog')![1].options.defaultPath).toBe('TV_20260102_030405');
    await expect(saveRecordFile(null)).rejects.toThrow('当前没有可保存的棋谱');
    expect(await saveRecordFile(played(['h2e2']))).toBeNull();
  });
});

describe('record store', () => {
  it('creates a record the application does not hold when its update answers null', async () => {
    const store = useRecordStore();
    const record = played(['h2e2']);
    await store.save(record);
    await store.save({ ...record, name: '改名' });
    expect(fake.parts.manual.manuals).toHaveLength(1);
    expect(store.records.map((r) => [r.manualId, r.name])).toEqual([[record.manualId, '改名']]);
    expect(fake.calls.filter(([n]) => n.startsWith('manual_')).map(([n]) => n)).toEqual([
      'manual_update', 'manual_list', 'manual_create', 'manual_list', 'manual_update', 'manual_list',
    ]);
  });

  it('gives a record without an identifier a new one, and reloads after each write', async () => {
    const store = useRecordStore();
    const made = await store.create({ ...played([]), manualId: '' });
    expect(made.manualId).toMatch(/^[0-9a-f-]{36}$/);
    await store.batchCreate([played(['h2e2'], 'a'), played(['h2e2'], 'b')]);
    expect(store.records.map((r) => r.metadata.Title)).toEqual(['a', 'b']);
    await store.batchDelete([store.records[0].manualId]);
    await store.delete(store.records[0].manualId);
    expect(store.records).toEqual([]);
  });

  it('keeps a bridge game saved twice as one record and one PGN file', async () => {
    const store = useRecordStore();
    let clock = new Date(2026, 4, 6, 7, 8, 9);
    const save = createBridgeGameSaver({ store, autoSaveFile: () => true, windowTitle: () => '天天象棋: 对局*1', now: () => clock });
    const game = new Game(XIANGQI_START_FEN);
    game.play('h2e2');
    await save(game);
    clock = new Date(2026, 4, 6, 7, 9, 0);
    game.play('h9g7');
    await save(game);
    expect(fake.parts.manual.manuals).toHaveLength(1);
    expect(store.records[0]).toMatchObject({ name: 'TV_20260506_070809', metadata: { Mode: 'bridge', Title: 'TV_20260506_070809' } });
    const files = [...fake.files.keys()].filter((p) => p.endsWith('.pgn'));
    expect(files).toEqual(['/opt/tolvane/manual/天天象棋_ 对局_1_20260506_070809.pgn']);
    expect(new TextDecoder().decode(fake.files.get(files[0]))).toBe(writeManual('pgn', store.records[0]));
  });
});
