// Identifiers of the game-record formats the interface reads or writes.
export const RECORD_FORMATS = [
  'pgn', 'pfc', 'xqf', 'che', 'chn', 'ccm', 'cbr', 'cbl', 'mxq', 'xqb', 'dhtmlxq', 'json', 'fen',
] as const;

export type RecordFormat = (typeof RECORD_FORMATS)[number];

export function isRecordFormat(text: string): text is RecordFormat {
  return (RECORD_FORMATS as readonly string[]).includes(text);
}
