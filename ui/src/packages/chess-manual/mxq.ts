// MXQ records: GBK strings each after a length byte, the moves among them as digit and letter
// pairs, always from the standard start.
import type { RecordDocument } from '../chess-game';
import { XIANGQI_START_FEN } from '../chess-shared';
import { byteAt, requireBytes, slice } from './bytes';
import { decodeGbk, encodeGbkCut } from './gbk';
import { lineToWrite, recordFromLine, type LineMove } from './manual';
import { refuseSetUp } from './refuse';

const MAX_READ_MOVES = 99;
const MOVES_AT = 12;
const FILES = 'abcdefghi';

function strings(bytes: Uint8Array, limit: number): string[] {
  const out: string[] = [];
  for (let at = 0; at < bytes.length && out.length < limit; ) {
    const length = byteAt(bytes, at);
    out.push(decodeGbk(slice(bytes, at + 1, length)));
    at += 1 + length;
  }
  return out;
}

const rankLetter = (rank: number) => String.fromCharCode(74 - rank);

function moveOf(text: string): string | null {
  const match = /^([0-8])([A-J])([0-8])([A-J])$/.exec(text);
  if (!match) return null;
  const square = (file: string, letter: string) => FILES[Number(file)] + String(74 - letter.charCodeAt(0));
  return square(match[1], match[2]) + square(match[3], match[4]);
}

export function readMxq(data: Uint8Array): RecordDocument {
  const texts = strings(requireBytes(data), MOVES_AT + MAX_READ_MOVES + 1);
  const moves: LineMove[] = [];
  for (const text of texts.slice(MOVES_AT)) {
    if (text === 'Ends' || moves.length === MAX_READ_MOVES) break;
    const move = moveOf(text);
    if (!move) throw new Error(`MXQ 着法无效: ${text}`);
    moves.push({ move, comment: '' });
  }
  const [site = '', date = '', event = ''] = texts;
  const metadata: Record<string, string> = { Site: site, Date: date, Event: event, MoveCount: String(moves.length), Result: '*' };
  if (texts[10]) metadata.Comment = texts[10];
  return recordFromLine({ fen: XIANGQI_START_FEN, moves, metadata });
}

export function writeMxq(record: RecordDocument): Uint8Array {
  const line = lineToWrite(record);
  refuseSetUp(line);
  const m = line.metadata;
  const event = m.WhitePlayer && m.BlackPlayer ? `${m.WhitePlayer}-${m.BlackPlayer}` : (m.Event ?? '');
  const head = [m.Site ?? '', m.Date ?? '', event, m.WhiteElo ?? '', m.BlackElo ?? '', '', '', '', '', '', m.Comment ?? '', ''];
  const moves = line.moves.map(({ move }) => {
    const part = (square: string) => String(FILES.indexOf(square[0])) + rankLetter(Number(square[1]));
    return part(move.slice(0, 2)) + part(move.slice(2, 4));
  });
  return Uint8Array.from([...head, ...moves, 'Ends'].flatMap((text) => {
    const bytes = encodeGbkCut(text, 255);
    return [bytes.length, ...bytes];
  }));
}
