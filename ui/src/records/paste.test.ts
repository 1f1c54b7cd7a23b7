// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import { useFakeShell } from '../../tests/fake-native/shell-in-test';
import { useGameController } from '../composables/game-controller';
import { Game, recordFromGame } from '../packages/chess-game';
import { writeManual } from '../packages/chess-manual';
import { JIEQI_START_FEN, XIANGQI_START_FEN } from '../packages/chess-shared';
import { useGameStore } from '../stores/game';
import { fenInText, importBoardImage, pasteFromClipboard } from './paste';

vi.mock('./paste-image', () => ({ jpegBytes: async () => Uint8Array.of(0xff, 0xd8, 0xff, 0xd9) }));

const ENDGAME = '4k4/9/9/9/9/9/9/9/4p4/3K5 w - - 0 1';
const shell = useFakeShell();

const jieqiPgn = () => {
  const game = new Game(JIEQI_START_FEN, { variant: 'jieqi' });
  game.play('h2e2');
  return writeManual('pgn', recordFromGame(game)) as string;
};
const xiangqiDhtmlxq = () => {
  const game = new Game(XIANGQI_START_FEN);
  game.play('h2e2');
  return writeManual('dhtmlxq', recordFromGame(game)) as string;
};
const setText = (text: string) => shell.fake.shell.invoke('plugin:clipboard-manager|write_text', { text });
const detections = () => shell.fake.calls.filter(([name]) => name.startsWith('detect_'));

describe('paste', () => {
  it.each([
    ['DhtmlXQ (a xiangqi record, refused by the Jieqi build)', () => setText(xiangqiDhtmlxq()), ['当前版本只支持揭棋棋谱'], []],
    ['PGN', () => setText(jieqiPgn()), ['棋谱已加载'], []],
    ['a quoted FEN', () => setText(`"${ENDGAME}"`), ['局面已粘贴'], []],
    ['an image path', () => {
      shell.fake.files.set('/图片/盘面.PNG', Uint8Array.of(1, 2, 3));
      shell.fake.script.boardPictures.push({ fen: ENDGAME });
      return setText('/图片/盘面.PNG');
    }, ['正在识别局面...', '局面识别成功'], [['detect_detect_board_file', { path: '/图片/盘面.PNG', options: {} }]]],
    ['an image', () => {
      shell.fake.script.boardPictures.push({ fen: ENDGAME });
      return shell.fake.shell.invoke('plugin:clipboard-manager|write_image', { image: { width: 1, height: 1, rgba: [1, 2, 3, 255] } });
    }, ['正在识别局面...', '局面识别成功'], [['detect_detect_board', { image: [0xff, 0xd8, 0xff, 0xd9], options: {} }]]],
    ['nothing', async () => {}, ['剪贴板没有可粘贴内容'], []],
    ['a text that is nothing of these', () => setText('4k4/9 w'), ['剪贴板没有可粘贴内容'], []],
  ])('takes %s its own way', async (_, put, texts, calls) => {
    await put();
    await pasteFromClipboard();
    expect(shell.toasts).toEqual(texts);
    expect(detections()).toEqual(calls);
  });

  it('refuses a pasted record while the bridge is connected', async () => {
    useGameController().state.isConnected = true;
    await setText(jieqiPgn());
    await pasteFromClipboard();
    useGameController().state.isConnected = false;
    expect(shell.toasts).toEqual(['连线中无法加载棋谱']);
  });

  it('leaves the pasted game or position on the board', async () => {
    await setText(jieqiPgn());
    await pasteFromClipboard();
    const store = useGameStore();
    store.game.toEnd();
    expect(store.game.line().map((n) => n.notation?.slice(0, 4))).toEqual(['h2e2']);
    await setText(`"${ENDGAME}"`);
    await pasteFromClipboard();
    expect(store.fen).toBe(ENDGAME);
  });

  it.each([
    ['nothing recognised', {}, '无法识别局面，请确保图片清晰'],
    ['an unplayable position', { fen: '4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1' }, '识别到的局面不合法，请重试'],
    ['a failing service', '识别服务连接失败', '识别局面失败'],
    ['a position without its side', { fen: ENDGAME.split(' ')[0] }, '局面识别成功'],
  ])('says what the recognition of a picture gave: %s', async (_, answer, text) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    shell.fake.files.set('/a.jpg', Uint8Array.of(1));
    shell.fake.script.boardPictures.push(answer);
    await setText('/a.jpg');
    await pasteFromClipboard();
    expect(shell.toasts).toEqual(['正在识别局面...', text]);
  });

  it('imports a chosen picture; another kind of file is refused before any recognition', async () => {
    shell.fake.files.set('/盘面.webp', Uint8Array.of(1));
    shell.fake.script.boardPictures.push({ fen: ENDGAME });
    shell.fake.script.dialogs.selectFile.push('/盘面.webp', '/棋谱.pgn');
    await importBoardImage();
    await importBoardImage();
    expect(shell.toasts).toEqual(['正在识别局面...', '局面识别成功', '请选择棋盘图片（png、jpg、jpeg、bmp、webp）']);
    expect(detections()).toHaveLength(1);
    expect(useGameStore().fen).toBe(ENDGAME);
  });

  it.each([
    ['FEN：4k4/9/9/9/9/9/9/9/4p4/3K5 r 说明', ENDGAME],
    ['4k4/9/9/9/9/9/9/9/4p4/3K5', ENDGAME],
    ['[FEN "4k4/9/9/9/9/9/9/9/4p4/3K5 b - - 0 1"]', '4k4/9/9/9/9/9/9/9/4p4/3K5 b - - 0 1'],
    ['没有局面', null],
  ])('finds the FEN in %j', (text, fen) => {
    expect(fenInText(text)).toBe(fen);
  });
});
