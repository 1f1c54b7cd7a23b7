// The format factory: the reader and the writer of each record file kind.
import type { RecordDocument } from '../chess-game';
import { readChe, writeChe } from './che';
import { readDhtmlxq, writeDhtmlxq } from './dhtmlxq';
import { readMxq, writeMxq } from './mxq';
import { readPfc, writePfc } from './pfc';
import { readPgn, writePgn } from './pgn';
import { UNSUPPORTED } from './refuse';
import { readXqf, writeXqf } from './xqf';

export type ManualData = string | Uint8Array;

interface ManualFormat {
  read?: (data: never) => RecordDocument | Promise<RecordDocument>;
  write?: (record: RecordDocument) => ManualData;
}

const FORMATS: Record<string, ManualFormat> = {
  pgn: { read: readPgn, write: writePgn },
  dhtmlxq: { read: readDhtmlxq, write: writeDhtmlxq },
  pfc: { read: readPfc, write: (record) => writePfc(record) },
  che: { read: readChe, write: writeChe },
  mxq: { read: readMxq, write: writeMxq },
  xqf: { read: readXqf, write: writeXqf },
};

function formatOf(kind: string | null | undefined): ManualFormat {
  if (!kind) throw new Error('棋谱格式不能为空');
  const format = Object.hasOwn(FORMATS, kind) ? FORMATS[kind] : undefined;
  if (!format) throw new Error(UNSUPPORTED);
  return format;
}

export async function readManual(kind: string | null | undefined, data: ManualData): Promise<RecordDocument> {
  const { read } = formatOf(kind);
  if (!read) throw new Error(UNSUPPORTED);
  return read(data as never);
}

export function writeManual(kind: string | null | undefined, record: RecordDocument): ManualData {
  const { write } = formatOf(kind);
  if (!write) throw new Error(UNSUPPORTED);
  return write(record);
}
