// The 局面 actions shared by the title bar menu and the board's context menu.
import { MessagePlugin } from 'tdesign-vue-next';
import { clipboard, dialogCommands, fileCommands } from '../../native/wrappers';
import { useGameStore } from '../../stores/game';
import { boardCanvas, openDialogs } from './dialogs';

const failed = (what: string) => (error: unknown) => {
  void MessagePlugin.error(`${what}：${error instanceof Error ? error.message : String(error)}`);
};

export function newPosition() {
  useGameStore().start();
}

export function editPosition() {
  openDialogs.editor = true;
}

export function flipBoard() {
  const game = useGameStore();
  game.flipped = !game.flipped;
}

export function swapSide() {
  const outcome = useGameStore().swapSide();
  if (!outcome.ok) void MessagePlugin.warning(outcome.message!);
}

export async function copyFen() {
  try {
    await clipboard.writeText(useGameStore().fen);
    void MessagePlugin.success('局面 FEN 已复制');
  } catch (error) {
    failed('复制 FEN 失败')(error);
  }
}

function pixels(): { width: number; height: number; rgba: number[] } {
  const canvas = boardCanvas.value;
  if (!canvas) throw new Error('棋盘尚未显示');
  const data = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height);
  return { width: data.width, height: data.height, rgba: Array.from(data.data) };
}

export async function copyBoardImage() {
  try {
    await clipboard.writeImage(pixels());
    void MessagePlugin.success('棋盘图片已复制');
  } catch (error) {
    failed('复制棋盘图片失败')(error);
  }
}

export async function exportBoardImage() {
  try {
    const canvas = boardCanvas.value;
    if (!canvas) throw new Error('棋盘尚未显示');
    const path = await dialogCommands.showSaveDialog({
      title: '导出棋盘图片',
      defaultPath: `棋局_${Date.now()}.png`,
      filters: [{ name: 'PNG 图片', extensions: ['png'] }],
    });
    if (!path) return;
    const base64 = canvas.toDataURL('image/png').split(',')[1];
    await fileCommands.writeBinaryFile(path, base64);
    void MessagePlugin.success('棋盘图片已导出');
  } catch (error) {
    failed('导出棋盘图片失败')(error);
  }
}
