// Opening and saving record files through the dialog and file commands.
import { dialogCommands, fileCommands } from '../native/wrappers';
import type { RecordDocument } from '../packages/chess-game';
import { writeManual } from '../packages/chess-manual';
import { DEFAULT_SAVE_KIND, kindOfExtension, kindToOpen, pathToSave, RECORD_KINDS, saveFilters } from './record-kinds';
import { readRecordBytes } from './record-read';
import { base64ToBytes, bytesToBase64 } from './record-text';

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));
const two = (n: number) => String(n).padStart(2, '0');

// Local date and time as YYYYMMDD_HHMMSS.
export function stamp(at: Date): string {
  return `${at.getFullYear()}${two(at.getMonth() + 1)}${two(at.getDate())}_${two(at.getHours())}${two(at.getMinutes())}${two(at.getSeconds())}`;
}

// The record in a file: the picked one unless a path is given; null when nothing was picked.
export async function openRecordFile(path?: string | null): Promise<RecordDocument | null> {
  const chosen = path ?? (await dialogCommands.selectFile());
  if (!chosen) return null;
  const kind = kindToOpen(chosen);
  return readRecordBytes(kind, base64ToBytes(await fileCommands.readBinaryFile(chosen)));
}

// Saves the record where the user chooses; answers the text to show, or null when cancelled.
export async function saveRecordFile(record: RecordDocument | null, forcedKind?: string, now = new Date()): Promise<string | null> {
  if (!record) throw new Error('当前没有可保存的棋谱');
  const kind = RECORD_KINDS.find((k) => k.kind === (forcedKind ?? DEFAULT_SAVE_KIND) && k.saveable);
  if (!kind) throw new Error(`棋谱保存失败：不支持的棋谱格式`);
  const base = record.metadata?.Title || `TV_${stamp(now)}`;
  try {
    const chosen = await dialogCommands.showSaveDialog({
      title: '保存棋谱', defaultPath: forcedKind ? `${base}.${kind.extensions[0]}` : base, filters: saveFilters(),
    });
    if (!chosen) return null;
    const path = pathToSave(chosen, kind);
    const written = kindOfExtension(path)!;
    const data = written.kind === 'fen' ? record.fen : writeManual(written.kind, record);
    if (typeof data === 'string') await fileCommands.writeTextFile(path, data);
    else await fileCommands.writeBinaryFile(path, bytesToBase64(data));
  } catch (error) {
    throw new Error(`棋谱保存失败：${message(error)}`);
  }
  return forcedKind ? `${kind.label}已导出` : '棋谱已保存';
}
