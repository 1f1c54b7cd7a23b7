// XQF records: a 1024-byte header (piece places, texts, result) and move records after it; files
// of version 11 on are scrambled with the format's key scheme, undone here. Squares are x × 10 + y
// with y counted from red's side, as the format defines them.
import type { RecordDocument } from '../chess-game';
import { emptyBoard, FILES, placementText, readFen, sideOf, squareIndex, XIANGQI_START_FEN } from '../chess-shared';
import { byteAt, requireBytes, slice, uint32, uint32Bytes } from './bytes';
import { SLOT_LETTERS } from './coords';
import { decodeGbk, encodeGbkCut } from './gbk';
import { isStandardStart, lineToWrite, recordFromLine, type LineMove } from './manual';
import { refuseJieqi } from './refuse';
import { outcomeOf, type Outcome } from './result';

const HEADER = 1024;
const MAX_RECORDS = 1999;
const NEXT = 0x80;
const HAS_COMMENT = 0x20;
const SET_UP = 2;
const COPYRIGHT = '[(C) Copyright Mr. Dong Shiwei.]';

// Header texts: offset, size of the field (its length byte included), metadata key.
const TEXTS: [number, number, string][] = [
  [80, 64, 'Title'], [208, 64, 'Event'], [272, 16, 'Date'], [288, 16, 'Site'], [304, 16, 'WhitePlayer'], [320, 16, 'BlackPlayer'],
  [336, 64, 'TimeRule'], [400, 16, 'WhiteTime'], [416, 16, 'BlackTime'], [464, 16, 'Annotator'], [480, 16, 'Author'],
];
const READ_TEXTS = 6;
const RESULTS: Record<number, string> = { 1: '红先胜', 2: '红先负', 3: '红先和' };
const RESULT_CODES: Record<Outcome, number> = { unknown: 0, red: 1, black: 2, draw: 3 };

interface Keys {
  xy: number;
  from: number;
  to: number;
  commentSize: number;
  data: number[];
}

const NO_KEYS: Keys = { xy: 0, from: 0, to: 0, commentSize: 0, data: Array(32).fill(0) };

function keysOf(header: Uint8Array): Keys {
  const square54Plus221 = (x: number) => (x * x * 54 + 221) & 255;
  const [mask, orA, orB, orC, orD, sum, headXY, headFrom, headTo] = [3, 8, 9, 10, 11, 12, 13, 14, 15].map((at) => header[at]);
  const xy = (square54Plus221(headXY) * headXY) & 255;
  const from = (square54Plus221(headFrom) * xy) & 255;
  const to = (square54Plus221(headTo) * from) & 255;
  const bytes = [(sum & mask) | orA, (headXY & mask) | orB, (headFrom & mask) | orC, (headTo & mask) | orD];
  const data = [...COPYRIGHT].map((ch, i) => ch.charCodeAt(0) & bytes[i % 4]);
  return { xy, from, to, commentSize: ((sum * 256 + headXY) % 32000) + 767, data };
}

function startFen(header: Uint8Array, version: number, keys: Keys, firstFrom: number | null): string {
  if (header[64] < SET_UP) return XIANGQI_START_FEN;
  const places = Array<number>(32);
  for (let i = 0; i < 32; i++) {
    const at = version >= 12 ? (i + keys.xy + 1) & 31 : i;
    places[at] = (header[16 + i] - keys.xy) & 255;
  }
  const board = emptyBoard();
  places.forEach((code, slot) => {
    if (code < 90) board[squareIndex(squareOf(code))] = SLOT_LETTERS[slot];
  });
  const mover = firstFrom === null ? '' : board[firstFrom];
  return `${placementText(board)} ${mover && sideOf(mover) === 'b' ? 'b' : 'w'} - - 0 1`;
}

const squareOf = (code: number) => `${FILES[Math.floor(code / 10)]}${code % 10}`;
const codeOf = (square: string) => FILES.indexOf(square[0]) * 10 + Number(square[1]);

function headerText(header: Uint8Array, at: number, size: number): string {
  const length = Math.min(header[at], size - 1);
  return decodeGbk(header.subarray(at + 1, at + 1 + length)).replace(/\0+$/, '');
}

export function readXqf(data: Uint8Array): RecordDocument {
  const bytes = requireBytes(data);
  if (bytes.length < HEADER || bytes[0] !== 0x58 || bytes[1] !== 0x51) throw new Error('Invalid XQF header');
  const version = bytes[2];
  const keys = version >= 11 ? keysOf(bytes) : NO_KEYS;
  const plain = Uint8Array.from(bytes, (b, at) => (at < HEADER ? b : (b - keys.data[at % 32]) & 255));
  const records: { from: number; to: number; comment: string }[] = [];
  let at = HEADER;
  let tag = NEXT;
  for (let count = 0; tag & NEXT && count < MAX_RECORDS; count++) {
    const [from, to, recordTag] = slice(plain, at, 4);
    tag = recordTag;
    at += 4;
    let comment = '';
    if (version <= 10 || tag & HAS_COMMENT) {
      const length = uint32(plain, at) - keys.commentSize;
      if (length < 0) throw new Error('XQF 评注长度无效');
      comment = decodeGbk(slice(plain, at + 4, length));
      at += 4 + length;
    }
    records.push({ from: (from - 24 - keys.from) & 255, to: (to - 32 - keys.to) & 255, comment });
  }
  const moves: LineMove[] = records.slice(1).map(({ from, to, comment }, i) => {
    if (from >= 90 || to >= 90) throw new Error(`XQF 着法 ${i + 1} 的格子无效`);
    return { move: squareOf(from) + squareOf(to), comment };
  });
  const metadata: Record<string, string> = {};
  for (const [offset, size, key] of TEXTS.slice(0, READ_TEXTS)) {
    const text = headerText(bytes, offset, size);
    if (text) metadata[key] = text;
  }
  if (!metadata.Event && metadata.Title) metadata.Event = metadata.Title;
  metadata.Result = RESULTS[byteAt(bytes, 51)] ?? '*';
  metadata.MoveCount = String(moves.length);
  const firstFrom = moves[0] ? squareIndex(moves[0].move.slice(0, 2)) : null;
  return recordFromLine({ fen: startFen(bytes, version, keys, firstFrom), moves, metadata, startComment: records[0]?.comment ?? '' });
}

// The set-up start's pieces in their slots, by board order; a slot without a piece is off the board.
function piecePlaces(fen: string): number[] {
  const places = Array<number>(32).fill(0xff);
  readFen(fen).board.forEach((piece, cell) => {
    const slot = [...SLOT_LETTERS].findIndex((letter, i) => letter === piece && places[i] === 0xff);
    if (slot >= 0) places[slot] = (cell % 9) * 10 + (9 - Math.floor(cell / 9));
  });
  return places;
}

export function writeXqf(record: RecordDocument): Uint8Array {
  const line = lineToWrite(record);
  refuseJieqi(line);
  const header = new Uint8Array(HEADER);
  header.set([0x58, 0x51, 10]);
  header.set(piecePlaces(line.fen), 16);
  header[51] = RESULT_CODES[outcomeOf(line.metadata.Result)];
  header[64] = isStandardStart(line.fen) ? Math.min(255, Math.max(0, Number.parseInt(line.metadata.Type ?? '0', 10) || 0)) : SET_UP;
  // Each text is cut to its own field, so a long one cannot run into the next.
  for (const [offset, size, key] of TEXTS) {
    const text = encodeGbkCut(line.metadata[key] ?? '', size - 1);
    header[offset] = text.length;
    header.set(text, offset + 1);
  }
  const body: number[] = [];
  const comment = (text: string) => {
    const bytes = encodeGbkCut(text, 0x7fffffff);
    body.push(...uint32Bytes(bytes.length), ...bytes);
  };
  body.push(24, 32, line.moves.length ? 240 : 0, 255);
  comment(line.startComment ?? '');
  line.moves.forEach(({ move, comment: text }, i) => {
    body.push(codeOf(move.slice(0, 2)) + 24, codeOf(move.slice(2, 4)) + 32, i === line.moves.length - 1 ? 0 : 240, 0);
    comment(text);
  });
  return Uint8Array.from([...header, ...body]);
}
