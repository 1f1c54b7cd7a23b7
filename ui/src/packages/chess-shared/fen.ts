// FEN texts of xiangqi and Jieqi positions: placement, side, pool (or "-"), "-", half-move
// counter, move number.
import { emptyBoard, fileOf, indexAt, rankOf, type Board } from './board';
import { isHidden, isPieceLetter, type Side } from './pieces';
import { parsePool, poolText, type Pool } from './pool';

export const JIEQI_START_FEN = 'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2A2C2P5N2B2r2a2c2p5n2b2 - 0 1';
export const XIANGQI_START_FEN = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';

export interface FenPosition {
  board: Board;
  side: Side;
  pool: Pool;
  halfmove: number;
  fullmove: number;
}

const isSide = (field: string | undefined) => field === 'w' || field === 'b';
const isPoolField = (field: string | undefined) => field !== undefined && parsePool(field) !== null;

// The six fields, the older layout (pool before side) and short forms completed.
export function normaliseFen(text: string): string[] {
  const fields = text.trim().split(/\s+/);
  if (!isSide(fields[1]) && isPoolField(fields[1]) && isSide(fields[2])) {
    return [fields[0], fields[2], fields[1], '-', fields[3] ?? '0', fields[4] ?? '1'];
  }
  const defaults = [fields[0], 'w', '-', '-', '0', '1'];
  return defaults.map((d, i) => fields[i] ?? d).slice(0, 6);
}

// Squares where a hidden piece of the side may stand: its side's start squares.
export function isHiddenStartSquare(index: number, side: Side): boolean {
  const file = fileOf(index);
  const rank = side === 'w' ? rankOf(index) : 9 - rankOf(index);
  return rank === 0 || (rank === 2 && (file === 1 || file === 7)) || (rank === 3 && file % 2 === 0);
}

const ROLES_BY_FILE = ['R', 'N', 'B', 'A', 'K', 'A', 'B', 'N', 'R'];

// How the piece on a cell moves: its kind, or for a hidden piece the role of its start square.
export function roleAt(board: Board, index: number): string {
  const piece = board[index];
  if (piece !== 'X' && piece !== 'x') return piece.toUpperCase();
  const rank = piece === 'X' ? rankOf(index) : 9 - rankOf(index);
  if (rank === 0) return ROLES_BY_FILE[fileOf(index)];
  return rank === 2 ? 'C' : 'P';
}

const inPalace = (index: number, side: Side) => {
  const file = fileOf(index);
  const rank = rankOf(index);
  return file >= 3 && file <= 5 && (side === 'w' ? rank <= 2 : rank >= 7);
};

export function kingsFacing(board: Board): boolean {
  const red = board.indexOf('K');
  const black = board.indexOf('k');
  if (red < 0 || black < 0 || fileOf(red) !== fileOf(black)) return false;
  for (let i = black + 9; i < red; i += 9) if (board[i]) return false;
  return true;
}

function fail(text: string, why: string): never {
  throw new Error(`FEN 格式错误（${why}）: ${text}`);
}

export function readFen(text: string): FenPosition {
  const [placement, side, pool, , half, move] = normaliseFen(text);
  const rows = placement.split('/');
  if (rows.length !== 10) fail(text, '应有 10 行');
  const board = emptyBoard();
  rows.forEach((row, r) => {
    let file = 0;
    for (const ch of row) {
      if (/[1-9]/.test(ch)) file += Number(ch);
      else if (isPieceLetter(ch) && file < 9) board[indexAt(file++, 9 - r)] = ch;
      else fail(text, `无法识别 ${ch}`);
    }
    if (file !== 9) fail(text, `第 ${r + 1} 行不是 9 格`);
  });
  if (!isSide(side)) fail(text, '行棋方应为 w 或 b');
  const parsedPool = parsePool(pool);
  if (!parsedPool) fail(text, '暗子池无效');
  if (board.filter((p) => p === 'K').length !== 1 || board.filter((p) => p === 'k').length !== 1) fail(text, '双方各需一个将帅');
  board.forEach((p, i) => {
    if ((p === 'K' && !inPalace(i, 'w')) || (p === 'k' && !inPalace(i, 'b'))) fail(text, '将帅不在九宫');
    if (isHidden(p) && !isHiddenStartSquare(i, p === 'X' ? 'w' : 'b')) fail(text, '暗子不在起始位置');
  });
  if (kingsFacing(board)) throw new Error('双方将帅对视，局面非法');
  const number = (field: string, fallback: number) => (/^\d+$/.test(field) ? Number(field) : fallback);
  return { board, side, pool: parsedPool, halfmove: number(half, 0), fullmove: Math.max(1, number(move, 1)) };
}

export function placementText(board: Board): string {
  const rows: string[] = [];
  for (let r = 0; r < 10; r++) {
    let row = '';
    let gap = 0;
    for (let f = 0; f < 9; f++) {
      const p = board[r * 9 + f];
      if (!p) gap++;
      else {
        row += (gap || '') + p;
        gap = 0;
      }
    }
    rows.push(row + (gap || ''));
  }
  return rows.join('/');
}

export function writeFen(position: FenPosition): string {
  return [placementText(position.board), position.side, poolText(position.pool), '-', position.halfmove, position.fullmove].join(' ');
}
