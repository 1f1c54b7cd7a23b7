// Position keys and move codes as the local book files hold them.
import { BOOK_KEY_TABLE, BOOK_SIDE_KEY } from './book-key-table';

const PIECE_NUMBERS: Record<string, number> = {
  K: 0, A: 1, B: 2, N: 3, R: 4, C: 5, P: 6, k: 7, a: 8, b: 9, n: 10, r: 11, c: 12, p: 13,
};
const FILES = 'abcdefghi';

// Row 0 is the first rank the FEN writes (rank 9), file 0 is file a.
export const squareCode = (file: number, row: number) => 51 + 16 * row + file;

// The placement read rank by rank; unknown characters are skipped and a digit never runs past file i.
export function bookKey(fen: string): string {
  let key = fen.includes('w') ? BOOK_SIDE_KEY : 0n;
  const placement = fen.trim().split(/\s+/)[0] ?? '';
  let row = 0;
  let file = 0;
  for (const ch of placement) {
    if (row > 9) break;
    if (ch === '/') {
      row++;
      file = 0;
    } else if (ch >= '1' && ch <= '9') {
      file = Math.min(8, file + Number(ch));
    } else if (ch in PIECE_NUMBERS) {
      if (file <= 8) key ^= BOOK_KEY_TABLE[PIECE_NUMBERS[ch] * 256 + squareCode(file, row)];
      file++;
    }
  }
  return key.toString();
}

const swapCase = (ch: string) => (ch === ch.toUpperCase() ? ch.toLowerCase() : ch.toUpperCase());

// The same position seen from the other colour: ranks in reverse order, colours and side swapped.
export function flipFen(fen: string): string {
  const [placement = '', side, ...rest] = fen.trim().split(/\s+/);
  const flipped = placement.split('/').reverse().map((rank) => [...rank].map(swapCase).join('')).join('/');
  const fields = [flipped];
  if (side !== undefined) fields.push(side === 'w' ? 'b' : side === 'b' ? 'w' : side);
  return fields.concat(rest).join(' ');
}

// A move of the flipped position read back on the real one: rank d becomes 9 − d on both squares.
export const flipMove = (iccs: string) => iccs.replace(/\d/g, (d) => String(9 - Number(d)));

function squareName(code: number): string {
  const file = (code & 15) - 3;
  const row = (code >> 4) - 3;
  if (file < 0 || file > 8 || row < 0 || row > 9) throw new Error(`无效的开局库格子: ${code}`);
  return FILES[file] + (9 - row);
}

function codeOf(name: string): number {
  const file = FILES.indexOf(name[0]);
  const rank = Number(name[1]);
  if (file < 0 || !/^\d$/.test(name[1] ?? '')) throw new Error(`无效的着法坐标: ${name}`);
  return squareCode(file, 9 - rank);
}

export const moveCodeToIccs = (code: number) => squareName((code >> 8) & 255) + squareName(code & 255);
export const iccsToMoveCode = (iccs: string) => codeOf(iccs.slice(0, 2)) * 256 + codeOf(iccs.slice(2, 4));
