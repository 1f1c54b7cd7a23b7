// What the record-file fuzzer (tools/fuzz-records.mjs) runs: the readers as a file is opened, and the
// seed files it starts from, each kind's writing of the format tests' record and the files those
// tests put together by hand.
import { JIEQI_START_FEN, XIANGQI_START_FEN } from '../packages/chess-shared';
import { CHE_TWO_MOVES, GBK, mxqFile, scrambleXqf, xqfV10 } from '../packages/chess-manual/binary-fixtures';
import { writeManual, type ManualData } from '../packages/chess-manual/formats';
import { encodeGbk } from '../packages/chess-manual/gbk';
import { writePfc } from '../packages/chess-manual/pfc';
import { record } from '../packages/chess-manual/test-records';
import { RECORD_KINDS } from './record-kinds';
import { readRecordBytes } from './record-read';

// Every kind that has a reader.
export const FUZZED_KINDS = RECORD_KINDS.filter((k) => k.kind !== 'cbl');

export { readRecordBytes };

const metadata = { Title: '样本', Result: '红先胜', WhitePlayer: '甲', BlackPlayer: '乙', Date: '2026-12-31' };
const sample = () => record(XIANGQI_START_FEN, ['h2e2', 'h9g7', 'h0g2', 'i9h9', 'i0h0', 'b9c7'], metadata, { 0: '评注0', 2: '评注2', 4: '评注4' });
const SET_UP_FEN = '3k5/9/9/9/9/9/9/9/R8/4K4 w - - 0 1';

function handMade(kind: string): ManualData[] {
  switch (kind) {
    case 'pgn':
      return [
        writeManual('pgn', record(JIEQI_START_FEN, ['b2e2C', 'h7e7c'])),
        `[Event "x"]\r\n[FEN "${SET_UP_FEN}"]\n{start} 1. a1a8 ; line comment\n(1. a1a2 {in a variation}) d9e9 $1 2. A8A9 1-0`,
        '1. C2.5 h8+7 2. 2838 炮8平5 3. ... *',
      ];
    case 'dhtmlxq':
      return ['[DhtmlXQ][DhtmlXQ_binit]8979695949392919097717866646260600102030405060708012720323436383[/DhtmlXQ_binit][DhtmlXQ_move_1_0]7747[/DhtmlXQ_move_1_0][DhtmlXQ_comment_1]a||b[/DhtmlXQ_comment_1][/DhtmlXQ]'];
    case 'pfc':
      return [`<?xml version="1.0"?><n m="${XIANGQI_START_FEN}" win="1-0" createTime="2026-12-31"><n m="h2e2" c="&amp;中炮"><n m="h9g7"/></n><n m="b2e2"/></n>`];
    case 'che':
      return [CHE_TWO_MOVES];
    case 'mxq':
      return [mxqFile([GBK.北京, '2026-12-31', [...GBK.甲, 45, ...GBK.甲], '', '', '', '', '', '', '', [...GBK.中炮], '', '7H4H', '7A6C', 'Ends'])];
    case 'xqf':
      return [
        xqfV10(),
        scrambleXqf(xqfV10(), 11, { mask: 0xff, or: [0, 0, 0, 0], sum: 7, xy: 3, from: 5, to: 9 }),
        scrambleXqf(xqfV10(), 18, { mask: 0x5f, or: [0x10, 0x20, 0x40, 0x80], sum: 31, xy: 199, from: 2, to: 101 }),
      ];
    case 'fen':
      return [XIANGQI_START_FEN, JIEQI_START_FEN, `${SET_UP_FEN}\r\n`];
    default:
      return [];
  }
}

const utf16WithMark = (text: string) => Uint8Array.from([0xff, 0xfe, ...Array.from({ length: text.length }, (_, i) => text.charCodeAt(i)).flatMap((unit) => [unit & 255, unit >> 8])]);

// The seed files of one kind; a text kind's written record also in GBK and in UTF-16 with its mark.
export function seedRecords(kind: string): Uint8Array[] {
  const written = kind === 'pfc' ? writePfc(sample(), new Date(Date.UTC(2026, 11, 31))) : kind === 'fen' ? null : writeManual(kind, sample());
  const encodings = typeof written === 'string' ? [encodeGbk(written), utf16WithMark(written)] : [];
  return [...(written === null ? [] : [written]), ...encodings, ...handMade(kind)].map((data) => (typeof data === 'string' ? new TextEncoder().encode(data) : data));
}
