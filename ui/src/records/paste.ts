// Pasting onto the board, in this order: record text (DhtmlXQ or PGN), a FEN in the text, the
// text once more as a record, a path of a board picture, and a picture on the clipboard.
import { useGameController } from '../composables/game-controller';
import { clipboard, detectionCommands, dialogCommands } from '../native/wrappers';
import type { RecordDocument } from '../packages/chess-game';
import { readManual } from '../packages/chess-manual';
import { normaliseFen, readFen } from '../packages/chess-shared';
import { useGameStore } from '../stores/game';
import { toast } from '../toast';
import { loadRecord } from '../views/game/record-actions';
import { jpegBytes } from './paste-image';

const IMAGE_PATH = /\.(png|jpe?g|bmp|webp)$/i;
const PLACEMENT = /(?:[1-9a-zA-Z]{1,9}\/){9}[1-9a-zA-Z]{1,9}/;
// "[DhtmlXQ", a tag such as [Event "...", or a numbered move such as "1. 炮二平五" or "1.h2e2".
const LOOKS_LIKE_RECORD = /\[DhtmlXQ|\[[A-Za-z][A-Za-z ]*"|\d+\.\s*\S/;

const parses = (fen: string) => {
  try {
    readFen(fen);
    return true;
  } catch {
    return false;
  }
};
const connected = () => useGameController().state.isConnected;
const nothing = <T>(work: Promise<T>) => work.catch(() => null);
const moveCount = (record: RecordDocument) => record.moveTree.nodes[record.moveTree.rootId]?.children.length ?? 0;

// The first record with a move that the text reads as, DhtmlXQ first when it names itself.
async function recordIn(text: string): Promise<RecordDocument | null> {
  const order = text.includes('[DhtmlXQ') ? ['dhtmlxq', 'pgn'] : ['pgn', 'dhtmlxq'];
  for (const kind of order) {
    const record = await nothing(readManual(kind, text));
    if (record && moveCount(record) > 0) return record;
  }
  return null;
}

// The FEN in a text with its fields completed; the red side written "r" is read as "w", and
// words after the FEN that are not its fields are left out.
export function fenInText(text: string): string | null {
  const found = PLACEMENT.exec(text);
  if (!found) return null;
  const rest = text.slice(found.index + found[0].length).split(/[\r\n"\]]/)[0].trim().split(/\s+/).filter(Boolean);
  const side = rest[0] === 'r' ? 'w' : rest[0];
  const tries = /^[wb]$/.test(side ?? '') ? [[found[0], side, ...rest.slice(1, 5)], [found[0], side]] : [[found[0]]];
  const fens = tries.map((fields) => normaliseFen(fields.join(' ')).join(' '));
  return fens.find(parses) ?? fens[fens.length - 1];
}

function setPosition(fen: string): boolean {
  try {
    useGameStore().start(fen);
    return true;
  } catch {
    return false;
  }
}

// Sends a board picture to the recognition service and shows what it saw.
export async function recognise(detect: () => Promise<Record<string, unknown>>): Promise<void> {
  toast.info('正在识别局面...');
  let answer: Record<string, unknown> | null;
  try {
    answer = await detect();
  } catch (error) {
    console.error('识别局面失败', error);
    return toast.error('识别局面失败');
  }
  const text = typeof answer?.fen === 'string' ? answer.fen : '';
  const fen = text.trim() ? fenInText(text) : null;
  if (!fen) return toast.warning('无法识别局面，请确保图片清晰');
  if (!setPosition(fen)) return toast.error('识别到的局面不合法，请重试');
  toast.success('局面识别成功');
}

export async function pasteFromClipboard(): Promise<void> {
  const text = ((await nothing(clipboard.readText())) ?? '').trim().replace(/^"([\s\S]*)"$/, '$1').trim();
  if (text) {
    const record = LOOKS_LIKE_RECORD.test(text) ? await recordIn(text) : null;
    if (record) return void loadRecord(record, connected());
    const fen = fenInText(text);
    if (fen && setPosition(fen)) return toast.success('局面已粘贴');
    const again = await recordIn(text);
    if (again) return void loadRecord(again, connected());
    if (IMAGE_PATH.test(text) && !text.includes('\n')) return recognise(() => detectionCommands.detectBoardFile(text));
  }
  const image = await nothing(clipboard.readImage());
  if (image) return recognise(async () => detectionCommands.detectBoard(await jpegBytes(image)));
  toast.warning('剪贴板没有可粘贴内容');
}

// A board picture chosen from the disk.
export async function importBoardImage(): Promise<void> {
  let path: string | null;
  try {
    path = await dialogCommands.selectFile();
  } catch (error) {
    return toast.error(error instanceof Error ? error.message : String(error));
  }
  if (!path) return;
  if (!IMAGE_PATH.test(path)) return toast.warning('请选择棋盘图片（png、jpg、jpeg、bmp、webp）');
  await recognise(() => detectionCommands.detectBoardFile(path));
}
