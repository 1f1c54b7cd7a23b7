// DhtmlXQ text records: tagged values, moves as digit groups x1 y1 x2 y2 counted from the top,
// the start as a FEN or as 32 piece places (binit).
import type { RecordDocument } from '../chess-game';
import { emptyBoard, placementText, readFen, sideOf, XIANGQI_START_FEN } from '../chess-shared';
import { cellFromTop, SLOT_LETTERS, squareFromTop, topXY, validXY } from './coords';
import { lineToWrite, recordFromLine, type LineMove } from './manual';
import { refuseJieqi } from './refuse';
import { dhtmlxqResult } from './result';

const FIELDS: [string, string][] = [
  ['title', 'Title'], ['event', 'Event'], ['site', 'Site'], ['date', 'Date'], ['round', 'Round'],
  ['red', 'WhitePlayer'], ['black', 'BlackPlayer'], ['open', 'Opening'],
];

// The text between the first opening of the tag and its closing after it. The name may come from
// the file (a move tag's), so it is matched as it stands, never as a pattern.
function tagValue(text: string, name: string): string | null {
  const open = `[DhtmlXQ_${name}]`;
  const start = text.indexOf(open);
  if (start < 0) return null;
  const end = text.indexOf(`[/DhtmlXQ_${name}]`, start + open.length);
  return end < 0 ? null : text.slice(start + open.length, end);
}

function binitFen(digits: string, firstFrom: string | undefined): string {
  const board = emptyBoard();
  for (let slot = 0; slot < 32 && slot * 2 + 1 < digits.length; slot++) {
    const x = Number(digits[slot * 2]);
    const y = Number(digits[slot * 2 + 1]);
    if (validXY(x, y)) board[cellFromTop(x, y)] = SLOT_LETTERS[slot];
  }
  const mover = firstFrom ? board[cellFromTop(...topXY(firstFrom))] : '';
  return `${placementText(board)} ${mover && sideOf(mover) === 'b' ? 'b' : 'w'} - - 0 1`;
}

export function readDhtmlxq(text: string): RecordDocument {
  if (typeof text !== 'string' || !text.includes('[DhtmlXQ')) throw new Error('无效的东萍文字格式');
  const moveTag = /\[DhtmlXQ_(move_[^\]]*)\]/.exec(text)?.[1];
  const digits = (tagValue(text, 'movelist') ?? (moveTag ? tagValue(text, moveTag) : null) ?? '').replace(/\s+/g, '');
  const squares: string[] = [];
  for (let end = digits.length; end >= 4; end -= 4) {
    const [x1, y1, x2, y2] = [...digits.slice(end - 4, end)].map(Number);
    if (![x1, y1, x2, y2].every((n) => Number.isInteger(n)) || !validXY(x1, y1) || !validXY(x2, y2)) throw new Error('无效的东萍文字格式');
    squares.unshift(squareFromTop(x1, y1) + squareFromTop(x2, y2));
  }
  const fenTag = tagValue(text, 'fen')?.trim();
  const binit = tagValue(text, 'binit')?.replace(/\s+/g, '');
  const fen = fenTag || (binit ? binitFen(binit, squares[0]?.slice(0, 2)) : XIANGQI_START_FEN);
  const metadata: Record<string, string> = {};
  for (const [tag, key] of FIELDS) {
    const value = tagValue(text, tag);
    if (value) metadata[key] = value.trim();
  }
  const result = tagValue(text, 'result')?.trim();
  if (result) metadata.Result = result;
  const comment = (n: number) => (tagValue(text, `comment_0_${n}`) ?? tagValue(text, `comment_${n}`) ?? '').replace(/\|\|/g, '\n');
  const moves: LineMove[] = squares.map((move, i) => ({ move, comment: comment(i + 1) }));
  metadata.MoveCount = String(Math.floor(moves.length / 2));
  return recordFromLine({ fen, moves, metadata, startComment: comment(0) });
}

function binitOf(fenBoard: string[]): string {
  const slots = Array<string>(32).fill('99');
  fenBoard.forEach((piece, cell) => {
    const slot = [...SLOT_LETTERS].findIndex((letter, i) => letter === piece && slots[i] === '99');
    if (slot >= 0) slots[slot] = `${cell % 9}${Math.floor(cell / 9)}`;
  });
  return slots.join('');
}

export function writeDhtmlxq(record: RecordDocument): string {
  const line = lineToWrite(record);
  refuseJieqi(line);
  const tag = (name: string, value: string) => `[DhtmlXQ_${name}]${value}[/DhtmlXQ_${name}]`;
  const lines = ['[DhtmlXQ]'];
  for (const [name, key] of FIELDS) if (line.metadata[key]) lines.push(tag(name, line.metadata[key]));
  const result = dhtmlxqResult(line.metadata.Result);
  if (result) lines.push(tag('result', result));
  lines.push(tag('fen', line.fen));
  lines.push(tag('binit', binitOf(readFen(line.fen).board)));
  lines.push(tag('movelist', line.moves.map(({ move }) => [...topXY(move.slice(0, 2)), ...topXY(move.slice(2, 4))].join('')).join('')));
  if (line.startComment) lines.push(tag('comment_0_0', line.startComment.replace(/\n/g, '||')));
  line.moves.forEach(({ comment }, i) => comment && lines.push(tag(`comment_0_${i + 1}`, comment.replace(/\n/g, '||'))));
  lines.push('[/DhtmlXQ]');
  return lines.join('\n');
}
