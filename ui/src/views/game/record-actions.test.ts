// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { useFakeShell } from '../../../tests/fake-native/shell-in-test';
import { useGameController } from '../../composables/game-controller';
import { Game, recordFromGame } from '../../packages/chess-game';
import { JIEQI_START_FEN, XIANGQI_START_FEN } from '../../packages/chess-shared';
import { useGameStore } from '../../stores/game';
import { copyRecord, exportGif, loadRecord, openRecord, recordShortcut, saveRecord } from './record-actions';

const shell = useFakeShell();

function jieqiRecord() {
  const game = new Game(JIEQI_START_FEN, { variant: 'jieqi' });
  game.play('h2e2');
  game.play('h7e7');
  return recordFromGame(game, { metadata: { Title: '揭棋对局' } });
}

describe('record actions', () => {
  it.each([
    ['a Jieqi record', () => jieqiRecord(), false, '棋谱已加载'],
    ['a xiangqi record in the Jieqi build', () => recordFromGame(new Game(XIANGQI_START_FEN)), false, '当前版本只支持揭棋棋谱'],
    ['no record', () => null, false, '棋谱数据无效'],
    ['any record while connected', () => jieqiRecord(), true, '连线中无法加载棋谱'],
  ])('loads %s', (_, record, connected, text) => {
    const before = useGameStore().game;
    const loaded = loadRecord(record(), connected);
    expect(shell.toasts).toEqual([text]);
    expect(useGameStore().game !== before).toBe(loaded);
  });

  it('shows a loaded record at its start with its moves kept', () => {
    loadRecord(jieqiRecord());
    const store = useGameStore();
    expect(store.game.line()).toEqual([]);
    store.game.toEnd();
    expect(store.game.line().map((n) => n.notation?.slice(0, 4))).toEqual(['h2e2', 'h7e7']);
  });

  it('saves the shown game and opens it again from its PGN file', async () => {
    loadRecord(jieqiRecord());
    shell.fake.script.dialogs.saveDialog.push('/棋谱/揭棋对局');
    await saveRecord();
    expect(shell.fake.calls.find(([n]) => n === 'dialog_show_save_dialog')![1].options.defaultPath).toBe('揭棋对局');
    useGameStore().start();
    await openRecord('/棋谱/揭棋对局.pgn');
    expect(shell.toasts).toEqual(['棋谱已加载', '棋谱已保存', '棋谱已加载']);
    useGameStore().game.toEnd();
    expect(useGameStore().game.line()).toHaveLength(2);
  });

  it('opens no record file while the bridge is connected', async () => {
    loadRecord(jieqiRecord());
    shell.fake.script.dialogs.saveDialog.push('/棋谱/揭棋对局');
    await saveRecord();
    useGameController().state.isConnected = true;
    await openRecord('/棋谱/揭棋对局.pgn');
    useGameController().state.isConnected = false;
    expect(shell.toasts).toEqual(['棋谱已加载', '棋谱已保存', '连线中无法加载棋谱']);
  });

  it('copies the shown game as PGN, and says why a Jieqi game has no DhtmlXQ text', async () => {
    loadRecord(jieqiRecord());
    await copyRecord('pgn');
    await copyRecord('dhtmlxq');
    const copied = shell.fake.calls.filter(([n]) => n.startsWith('plugin:clipboard-manager|write_text')).map(([, a]) => JSON.stringify(a));
    expect(copied).toHaveLength(1);
    expect(copied[0]).toContain('揭棋对局');
    expect(shell.toasts).toEqual(['棋谱已加载', 'PGN 棋谱已复制', '复制棋谱失败：不支持的棋谱格式']);
  });

  it('warns that a long game is cut to 120 moves before asking where its GIF goes', async () => {
    const game = new Game(XIANGQI_START_FEN);
    for (let i = 0; i < 125; i++) game.play(['h0g2', 'h9g7', 'g2h0', 'g7h9'][i % 4]);
    useGameStore().load(game);
    await exportGif();
    expect(shell.toasts).toEqual(['着法超过 120 步，GIF 仅包含前 120 步']);
    const [, asked] = shell.fake.calls.find(([n]) => n === 'dialog_show_save_dialog')!;
    expect(asked.options).toEqual({ title: '导出 GIF 动图', defaultPath: expect.stringMatching(/^TV_\d{8}_\d{6}\.gif$/), filters: [{ name: 'GIF 动图', extensions: ['gif'] }] });
    expect(shell.fake.calls.some(([n]) => n === 'file_write_binary_file')).toBe(false);
  });

  it('says why a handed-over file does not open', async () => {
    await openRecord('/棋谱/a.txt');
    expect(shell.toasts).toEqual(['棋谱打开失败：暂不支持此棋谱文件，支持：pgn,xqf,pfc,mxq,che,cbl,dhtmlxq,fen']);
  });

  it.each([
    [{ key: 'o', ctrlKey: true }, 'BODY', true],
    [{ key: 'S', ctrlKey: true }, 'BODY', true],
    [{ key: 's', ctrlKey: true }, 'INPUT', false],
    [{ key: 's' }, 'BODY', false],
    [{ key: 'p', ctrlKey: true }, 'BODY', false],
  ])('Ctrl shortcut %j in %s', (init, tag, taken) => {
    const target = document.createElement(tag === 'BODY' ? 'div' : 'input');
    document.body.append(target);
    const event = new KeyboardEvent('keydown', init);
    Object.defineProperty(event, 'target', { value: target });
    expect(!!recordShortcut(event)).toBe(taken);
  });
});
