// The 棋谱 actions of the title bar and the keyboard: open, save and export record files, open the
// records folder, and load a record into the board.
import { ref } from 'vue';
import { useGameController } from '../../composables/game-controller';
import { typingInto } from '../../composables/navigation-keys';
import { clipboard, fileCommands, systemCommands } from '../../native/wrappers';
import { gameFromRecord, positionFromFen, recordFromGame, type RecordDocument } from '../../packages/chess-game';
import { writeManual } from '../../packages/chess-manual';
import { onDemand } from '../../on-demand';
import { gifFrames, saveGameGif } from '../../records/gif-export';
import { openRecordFile, saveRecordFile } from '../../records/record-files';
import { useGameStore } from '../../stores/game';
import { useSettingsStore } from '../../stores/settings';
import { LOCKED_VARIANT } from '../../stores/settings-document';
import { toast } from '../../toast';
import { editedRecord, openDialogs } from './dialogs';

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));
const VARIANT_NAMES: Record<string, string> = { jieqi: '揭棋', xq: '象棋' };
// The descriptive data of the record on the board, kept for saving it again.
let shownMetadata: Record<string, string> = {};

// A record is Jieqi when its start holds hidden pieces or a pool of them.
export const recordVariant = (record: RecordDocument) => positionFromFen(record.fen || record.moveTree.initialFen).variant;

export function loadRecord(record: RecordDocument | null, connected = false): boolean {
  if (connected) {
    toast.error('连线中无法加载棋谱');
    return false;
  }
  if (!record?.moveTree) {
    toast.error('棋谱数据无效');
    return false;
  }
  try {
    const variant = recordVariant(record);
    if (LOCKED_VARIANT && variant !== LOCKED_VARIANT) {
      toast.error(`当前版本只支持${VARIANT_NAMES[LOCKED_VARIANT]}棋谱`);
      return false;
    }
    useGameStore().load(gameFromRecord(record, { variant }));
    shownMetadata = { ...record.metadata };
    toast.success('棋谱已加载');
    return true;
  } catch (error) {
    toast.error(`棋谱加载失败：${message(error)}`);
    return false;
  }
}

export async function openRecord(path?: string) {
  try {
    const record = await openRecordFile(path);
    if (record) loadRecord(record, useGameController().state.isConnected);
  } catch (error) {
    toast.error(path ? `棋谱打开失败：${message(error)}` : message(error));
  }
}

export function shownRecord(): RecordDocument {
  return recordFromGame(useGameStore().game, { metadata: shownMetadata });
}

// The fields the user gave the shown game, kept for its next save or copy.
export function setShownMetadata(metadata: Record<string, string>) {
  shownMetadata = { ...metadata };
}

export function editShownRecord() {
  editedRecord.value = shownRecord();
  openDialogs.recordFields = true;
}

export async function saveRecord(kind?: string) {
  try {
    const text = await saveRecordFile(shownRecord(), kind);
    if (text) toast.success(text);
  } catch (error) {
    toast.error(message(error));
  }
}

const COPY_LABELS: Record<string, string> = { pgn: 'PGN', dhtmlxq: 'DhtmlXQ' };

// The shown game as record text on the clipboard.
export async function copyRecord(kind: 'pgn' | 'dhtmlxq') {
  try {
    await clipboard.writeText(writeManual(kind, shownRecord()) as string);
    toast.success(`${COPY_LABELS[kind]} 棋谱已复制`);
  } catch (error) {
    toast.error(`复制棋谱失败：${message(error)}`);
  }
}

// The shown game's main line as an animated GIF, drawn as the board is.
export async function exportGif() {
  try {
    const game = useGameStore();
    const settings = useSettingsStore();
    const { frames, warning } = gifFrames(game.game);
    if (warning) toast.warning(warning);
    const look = {
      boardSkin: settings.getBoardConfig(), pieceSkin: settings.getPieceConfig(),
      flipped: game.flipped, showCoord: !!settings.gameSettings.showCoord,
    };
    const share = ref(0);
    let closeNotice: (() => void) | undefined;
    const progress = (ratio: number) => {
      share.value = ratio;
      closeNotice ??= toast.progress(() => `正在生成 GIF 动图… ${Math.round(share.value * 100)}%`);
    };
    try {
      if (await saveGameGif(frames, look, onDemand.createGifEncoder, progress)) toast.success('GIF 动图已导出');
    } finally {
      closeNotice?.();
    }
  } catch (error) {
    toast.error(`导出 GIF 失败：${message(error)}`);
  }
}

export async function openRecordsFolder() {
  try {
    const folder = `${await systemCommands.getInstallDir()}/manual`;
    await fileCommands.createDirectory(folder);
    await fileCommands.openPath(folder);
  } catch (error) {
    console.error('棋谱目录打开失败', error);
    toast.error('棋谱目录打开失败');
  }
}

// Ctrl+O and Ctrl+S, left to an input being typed in.
export function recordShortcut(event: KeyboardEvent): (() => Promise<void>) | null {
  if (!event.ctrlKey || event.altKey || event.metaKey || typingInto(event.target)) return null;
  const key = event.key.toLowerCase();
  if (key === 'o') return () => openRecord();
  if (key === 's') return () => saveRecord();
  return null;
}
