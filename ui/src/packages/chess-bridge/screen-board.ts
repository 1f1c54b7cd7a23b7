// Boards read from screen FEN texts, with the checks the synchroniser applies before explaining them.
import { isHidden, isHiddenStartSquare, readFen, roleAt, sideOf, type Board, type FenPosition } from '../chess-shared';

const CACHE_SIZE = 16;
const boards = new Map<string, Board>();

const placementOf = (fen: string) => fen.trim().split(/\s+/)[0] ?? '';

// The cells of the FEN's placement, or null when it cannot be read; kept for the last 16 layouts.
export function boardOf(fen: string): Board | null {
  const placement = placementOf(fen);
  const cached = boards.get(placement);
  if (cached) return cached;
  const rows = placement.split('/');
  if (rows.length !== 10) return null;
  const board: Board = [];
  for (const row of rows) {
    let width = 0;
    for (const ch of row) {
      if (/[1-9]/.test(ch)) {
        for (let k = 0; k < Number(ch); k++) board.push('');
        width += Number(ch);
      } else if (/[KABNRCPXkabnrcpx]/.test(ch)) {
        board.push(ch);
        width += 1;
      } else return null;
    }
    if (width !== 9) return null;
  }
  if (boards.size >= CACHE_SIZE) boards.delete(boards.keys().next().value!);
  boards.set(placement, board);
  return board;
}

export const cachedBoardCount = () => boards.size;

// The position of a valid FEN, else the reason it is not valid.
export function readScreenFen(fen: string): { position: FenPosition } | { error: string } {
  try {
    return { position: readFen(fen) };
  } catch (err) {
    return { error: (err as Error).message };
  }
}

// Hidden pieces stand only where a hidden piece of their colour starts (not the king's point),
// and no side has more than 16 pieces.
export function plausibleJieqi(board: Board): boolean {
  if (board.length !== 90) return false;
  let red = 0;
  let black = 0;
  for (let i = 0; i < 90; i++) {
    const piece = board[i];
    if (!piece) continue;
    if (sideOf(piece) === 'w') red++;
    else black++;
    if (!isHidden(piece)) continue;
    const side = piece === 'X' ? 'w' : 'b';
    if (!isHiddenStartSquare(i, side) || roleAt(board, i) === 'K') return false;
  }
  return red <= 16 && black <= 16;
}

export const cellsDiffering = (a: Board, b: Board) => {
  const cells: number[] = [];
  for (let i = 0; i < 90; i++) if ((a[i] ?? '') !== (b[i] ?? '')) cells.push(i);
  return cells;
};

// Two FENs of the same position with the same side named: placement and side fields alike.
const turnOf = (fen: string) => fen.trim().split(/\s+/).slice(0, 2).join(' ');
export const sameTurn = (a: string, b: string) => turnOf(a) === turnOf(b);
