// Moves in the traditional Chinese notation and in WXF notation, written for the position before
// the move, and read back into ICCS moves.
import { fileOf, indexAt, parseIccs, rankOf, squareName, type Board } from './board';
import { roleAt } from './fen';
import { isHidden, sideOf, type Side } from './pieces';

const NAMES: Record<Side, Record<string, string>> = {
  w: { R: '车', N: '马', B: '相', A: '仕', K: '帅', C: '炮', P: '兵' },
  b: { R: '车', N: '马', B: '象', A: '士', K: '将', C: '炮', P: '卒' },
};
const HIDDEN_NAME = '暗';
const NUMERALS = ['', '一', '二', '三', '四', '五', '六', '七', '八', '九'];
const LINE_KINDS = new Set(['R', 'C', 'K', 'P']);
const WXF_TANDEM_MANY = 'abcde';

// A file counted from the side's own right, 1 to 9.
const sideFile = (file: number, side: Side) => (side === 'w' ? 9 - file : file + 1);
const fileFromSide = (number: number, side: Side) => (side === 'w' ? 9 - number : number - 1);
const numberText = (n: number, side: Side) => (side === 'w' ? NUMERALS[n] : String(n));
const forwardStep = (side: Side) => (side === 'w' ? 1 : -1);

// Pieces counted as the same for tandem names: same side and kind, a hidden piece's kind being
// its role (so two hidden pieces never share a file and a kind: their start squares differ).
function sameGroup(board: Board, a: number, b: number): boolean {
  const pa = board[a];
  const pb = board[b];
  if (!pb || sideOf(pa) !== sideOf(pb) || isHidden(pa) !== isHidden(pb)) return false;
  return isHidden(pa) ? roleAt(board, a) === roleAt(board, b) : pa === pb;
}

// The cells of the piece's group on its file, from the front.
function tandem(board: Board, from: number): number[] {
  const side = sideOf(board[from]);
  const file = fileOf(from);
  const cells: number[] = [];
  for (let rank = 0; rank <= 9; rank++) {
    const cell = indexAt(file, rank);
    if (sameGroup(board, from, cell)) cells.push(cell);
  }
  return side === 'w' ? cells.reverse() : cells;
}

function tandemPrefix(count: number, at: number): string {
  if (count === 2) return ['前', '后'][at];
  if (count === 3) return ['前', '中', '后'][at];
  return NUMERALS[at + 1];
}

export function toChinese(board: Board, move: string): string {
  const { from, to, letters } = parseIccs(move);
  const piece = board[from];
  if (!piece) return move;
  const side = sideOf(piece);
  const hidden = isHidden(piece);
  const kind = roleAt(board, from);
  const name = hidden ? HIDDEN_NAME : NAMES[side][kind];
  const ranks = (rankOf(to) - rankOf(from)) * forwardStep(side);
  const sameFile = fileOf(from) === fileOf(to);
  let action: string;
  let number: number;
  if (LINE_KINDS.has(kind) && sameFile) [action, number] = [ranks > 0 ? '进' : '退', Math.abs(ranks)];
  else if (LINE_KINDS.has(kind) && ranks === 0) [action, number] = ['平', sideFile(fileOf(to), side)];
  else [action, number] = [ranks > 0 ? '进' : '退', sideFile(fileOf(to), side)];
  const tail = action + numberText(number, side);
  const group = tandem(board, from);
  const file = numberText(sideFile(fileOf(from), side), side);
  let text: string;
  if (group.length < 2) text = name + file + tail;
  else {
    const prefix = tandemPrefix(group.length, group.indexOf(from));
    text = hidden ? prefix + name + file + tail : prefix + name + tail;
  }
  if (hidden && letters) text += NAMES[side][letters[0].toUpperCase()];
  return text;
}

export function toWxf(board: Board, move: string): string {
  const { from, to } = parseIccs(move);
  const piece = board[from];
  if (!piece) return move;
  const side = sideOf(piece);
  const kind = roleAt(board, from);
  const ranks = (rankOf(to) - rankOf(from)) * forwardStep(side);
  const group = tandem(board, from);
  const at = group.indexOf(from);
  let place = String(sideFile(fileOf(from), side));
  if (group.length > 3) place = WXF_TANDEM_MANY[at];
  else if (group.length > 1) place = at === 0 ? '+' : at === group.length - 1 ? '-' : '.';
  const action = ranks > 0 ? '+' : ranks < 0 ? '-' : '.';
  const number = LINE_KINDS.has(kind) && fileOf(from) === fileOf(to) ? Math.abs(ranks) : sideFile(fileOf(to), side);
  return kind + place + action + number;
}

// Reading ------------------------------------------------------------------------------------

const PIECE_CHARS: Record<string, { kind: string; side?: Side }> = {
  车: { kind: 'R' }, 車: { kind: 'R' }, 俥: { kind: 'R', side: 'w' },
  马: { kind: 'N' }, 馬: { kind: 'N' }, 傌: { kind: 'N', side: 'w' },
  炮: { kind: 'C' }, 砲: { kind: 'C' }, 包: { kind: 'C' },
  帅: { kind: 'K', side: 'w' }, 帥: { kind: 'K', side: 'w' }, 将: { kind: 'K', side: 'b' }, 將: { kind: 'K', side: 'b' },
  仕: { kind: 'A', side: 'w' }, 士: { kind: 'A', side: 'b' },
  相: { kind: 'B', side: 'w' }, 象: { kind: 'B', side: 'b' },
  兵: { kind: 'P', side: 'w' }, 卒: { kind: 'P', side: 'b' },
  暗: { kind: 'X' },
};
const ACTIONS: Record<string, string> = { 进: '+', 進: '+', 退: '-', 平: '.' };
const PREFIXES: Record<string, number | 'last'> = { 前: 0, 中: 1, 后: 'last', 後: 'last', 一: 0, 二: 1, 三: 2, 四: 3, 五: 4 };
const FORMAL = '壹貳參肆伍陸柒捌玖';

// 1 to 9 from a Chinese numeral, a formal numeral or a digit; with whether it was a digit.
function readNumber(ch: string): { n: number; digit: boolean } | null {
  const digit = ch.normalize('NFKC');
  if (/^[1-9]$/.test(digit)) return { n: Number(digit), digit: true };
  const n = NUMERALS.indexOf(ch) > 0 ? NUMERALS.indexOf(ch) : FORMAL.indexOf(ch) + 1;
  return n > 0 ? { n, digit: false } : null;
}

interface Parsed {
  kind: string;
  // The file counted from the side's right, the place among the pieces on it from the front, or both.
  file?: number;
  tandem?: number | 'last';
  action: string;
  number: number;
  // For a hidden piece: the identity it reveals, when named.
  reveals?: string;
}

// The cells of the side's pieces of the kind ("X" for hidden), from the front, grouped by file.
function candidates(board: Board, side: Side, kind: string): number[][] {
  const files: number[][] = [];
  for (let file = 0; file < 9; file++) {
    const cells: number[] = [];
    for (let rank = 0; rank <= 9; rank++) {
      const cell = indexAt(file, rank);
      const piece = board[cell];
      if (!piece || sideOf(piece) !== side) continue;
      if (kind === 'X' ? isHidden(piece) : !isHidden(piece) && piece.toUpperCase() === kind) cells.push(cell);
    }
    if (cells.length) files.push(side === 'w' ? cells.reverse() : cells);
  }
  return files;
}

// Where the piece on `from` goes by the action and number, or null when it cannot move so.
function target(board: Board, side: Side, from: number, parsed: Parsed): number | null {
  const kind = roleAt(board, from);
  const f = fileOf(from);
  const r = rankOf(from);
  const dir = forwardStep(side) * (parsed.action === '-' ? -1 : 1);
  let to: [number, number];
  if (parsed.action === '.') {
    if (!LINE_KINDS.has(kind)) return null;
    to = [fileFromSide(parsed.number, side), r];
  } else if (LINE_KINDS.has(kind)) {
    to = [f, r + dir * parsed.number];
  } else {
    const file = fileFromSide(parsed.number, side);
    const df = Math.abs(file - f);
    const dr = kind === 'N' ? (df === 1 ? 2 : df === 2 ? 1 : 0) : kind === 'B' ? (df === 2 ? 2 : 0) : df === 1 ? 1 : 0;
    if (!dr) return null;
    to = [file, r + dir * dr];
  }
  return to[0] < 0 || to[0] > 8 || to[1] < 0 || to[1] > 9 ? null : indexAt(to[0], to[1]);
}

function resolve(board: Board, side: Side, parsed: Parsed): string | null {
  let groups = candidates(board, side, parsed.kind);
  if (parsed.file !== undefined) {
    const file = fileFromSide(parsed.file, side);
    groups = groups.filter((cells) => fileOf(cells[0]) === file);
  }
  let cells: number[];
  if (parsed.tandem !== undefined) {
    const group = groups.find((g) => g.length > 1);
    const at = parsed.tandem === 'last' ? (group?.length ?? 0) - 1 : parsed.tandem;
    cells = group && group[at] !== undefined ? [group[at]] : [];
  } else {
    // Hidden pieces of different roles on one file read alike; the one nearest home is taken first.
    cells = parsed.kind === 'X' ? [...(groups[0] ?? [])].reverse() : (groups[0] ?? []).slice(0, 1);
  }
  for (const from of cells) {
    const to = target(board, side, from, parsed);
    if (to === null) continue;
    const reveal = parsed.reveals ? (side === 'w' ? parsed.reveals : parsed.reveals.toLowerCase()) : '';
    return squareName(from) + squareName(to) + reveal;
  }
  return null;
}

// Four characters: piece, file, action, number, or tandem prefix, piece, action, number; a hidden
// piece keeps its file after the prefix and may name the identity it reveals at the end.
function parseChinese(text: string): (Parsed & { side?: Side; digit: boolean }) | null {
  const chars = [...text];
  const prefix = PREFIXES[chars[0]];
  const hiddenAt = chars[0] === HIDDEN_NAME ? 0 : prefix !== undefined && chars[1] === HIDDEN_NAME ? 1 : -1;
  let reveals: string | undefined;
  if (hiddenAt >= 0) {
    const identity = chars.length === hiddenAt + 5 ? PIECE_CHARS[chars[hiddenAt + 4]] : undefined;
    if (identity && identity.kind !== 'X') {
      reveals = identity.kind;
      chars.pop();
    }
    if (chars.length !== hiddenAt + 4) return null;
  } else if (chars.length !== 4) return null;
  const number = readNumber(chars[chars.length - 1]);
  const action = ACTIONS[chars[chars.length - 2]];
  if (!number || !action) return null;
  const common = { action, number: number.n, digit: number.digit, reveals };
  if (hiddenAt >= 0) {
    const file = readNumber(chars[hiddenAt + 1]);
    if (!file) return null;
    return { kind: 'X', file: file.n, tandem: hiddenAt ? prefix : undefined, ...common };
  }
  const first = PIECE_CHARS[chars[0]];
  if (first) {
    const file = readNumber(chars[1]);
    if (!file) return null;
    return { kind: first.kind, side: first.side, file: file.n, ...common };
  }
  const piece = PIECE_CHARS[chars[1]];
  if (prefix === undefined || !piece) return null;
  return { kind: piece.kind, side: piece.side, tandem: prefix, ...common };
}

// A Chinese move for the position and side to move; the other side is tried when that fails.
export function fromChinese(board: Board, text: string, sideToMove?: Side): string {
  const parsed = parseChinese(text.trim());
  if (parsed) {
    const first: Side = parsed.side ?? sideToMove ?? (parsed.digit ? 'b' : 'w');
    for (const side of [first, first === 'w' ? 'b' : 'w'] as Side[]) {
      const move = resolve(board, side, parsed);
      if (move) return move;
    }
  }
  throw new Error(`无法解析的中文着法: ${text}`);
}

const NUMBER_KINDS = ['', 'K', 'A', 'B', 'N', 'R', 'C', 'P'];
const NUMBER_TANDEM: Record<string, number | 'last'> = { '+': 0, '.': 1, '-': 'last', a: 0, b: 1, c: 2, d: 3, e: 4 };

// Number notation, read for red: piece digit, file digit or tandem symbol, action, number.
export function fromNumberNotation(board: Board, text: string): string | null {
  const match = /^([1-7])([1-9+.\-a-e])([+.\-])([1-9])$/.exec(text);
  if (!match) return null;
  const place = /[1-9]/.test(match[2]) ? { file: Number(match[2]) } : { tandem: NUMBER_TANDEM[match[2]] };
  return resolve(board, 'w', { kind: NUMBER_KINDS[Number(match[1])], ...place, action: match[3], number: Number(match[4]) });
}

const WXF_KINDS: Record<string, string> = { K: 'K', A: 'A', B: 'B', E: 'B', N: 'N', H: 'N', R: 'R', C: 'C', P: 'P' };

// WXF notation for the side to move, the other side tried when that fails; null when unreadable.
export function fromWxf(board: Board, text: string, sideToMove: Side): string | null {
  const match = /^([KABENHRCP])([1-9+.\-a-e])([+.\-])([1-9])$/i.exec(text);
  if (!match) return null;
  const place = /[1-9]/.test(match[2]) ? { file: Number(match[2]) } : { tandem: NUMBER_TANDEM[match[2]] };
  const parsed = { kind: WXF_KINDS[match[1].toUpperCase()], ...place, action: match[3], number: Number(match[4]) };
  return resolve(board, sideToMove, parsed) ?? resolve(board, sideToMove === 'w' ? 'b' : 'w', parsed);
}

export type NotationFormat = 'iccs' | 'chinese' | 'number';

export function readMove(board: Board, text: string, format: NotationFormat, sideToMove?: Side): string {
  switch (format) {
    case 'iccs':
      return parseIccs(text) && text;
    case 'chinese':
      return fromChinese(board, text, sideToMove);
    case 'number': {
      const move = fromNumberNotation(board, text);
      if (!move) throw new Error(`非法 ICCS 着法: ${text}`);
      return move;
    }
    default:
      throw new Error('暂不支持此着法格式翻译');
  }
}
