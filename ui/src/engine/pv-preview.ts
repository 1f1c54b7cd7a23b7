// What the board shows while the pointer rests on an analysis line: the position the line leads to,
// its last move marked, and the line in Chinese notation. The line is followed as far as each move
// is a move of the side to move; a hidden piece keeps its cover unless the move names what it is.
import { shallowRef } from 'vue';
import { letterFor, opponent, parseIccs, sideOf, toChinese, type Side } from '../packages/chess-shared';

// The analysis line under the pointer and the position it was searched on, set by the engine panel.
export const hoveredLine = shallowRef<{ fen: string; pv: string[] } | null>(null);

export interface PvPreview {
  board: string[];
  lastMove: { from: number; to: number };
  notations: string[];
}

export function pvPreview(start: { board: string[]; side: Side }, pv: string[]): PvPreview | null {
  const board = [...start.board];
  let side = start.side;
  let lastMove: PvPreview['lastMove'] | null = null;
  const notations: string[] = [];
  for (const move of pv) {
    let parsed;
    try {
      parsed = parseIccs(move);
    } catch {
      break;
    }
    const piece = board[parsed.from];
    if (!piece || sideOf(piece) !== side || (board[parsed.to] && sideOf(board[parsed.to]) === side)) break;
    notations.push(toChinese(board, move));
    const hidden = piece === 'X' || piece === 'x';
    board[parsed.to] = hidden && parsed.letters ? letterFor(parsed.letters[0], side) : piece;
    board[parsed.from] = '';
    lastMove = { from: parsed.from, to: parsed.to };
    side = opponent(side);
  }
  return lastMove ? { board, lastMove, notations } : null;
}

// Only with 预览棋盘 on, and only for a line of the shown position.
export function shownPreview(
  line: { fen: string; pv: string[] } | null,
  enabled: unknown,
  shown: { fen: string; board: string[]; side: Side },
): PvPreview | null {
  if (!line || enabled === false || shown.fen !== line.fen) return null;
  return pvPreview(shown, line.pv);
}
