// A record file's bytes read as its kind is stored: a binary kind as it stands, a text kind once
// decoded, a position file as the FEN it holds.
import { Game, recordFromGame, type RecordDocument } from '../packages/chess-game';
import { readManual } from '../packages/chess-manual';
import type { RecordKind } from './record-kinds';
import { decodeRecordText } from './record-text';

export async function readRecordBytes(kind: RecordKind, bytes: Uint8Array): Promise<RecordDocument> {
  if (!bytes.length) throw new Error('读取文件内容为空');
  if (kind.binary) return readManual(kind.kind, bytes);
  const text = decodeRecordText(bytes);
  if (kind.kind === 'fen') return recordFromGame(new Game(text.trim()));
  return readManual(kind.kind, text);
}
