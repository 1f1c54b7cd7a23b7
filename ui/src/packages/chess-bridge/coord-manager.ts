// Board points to window points: the board rectangle of the latest recognition, turned round while
// the user plays black.
import type { BoardRect } from './fast-path';

export interface GridPoint {
  col: number;
  row: number;
}

export class CoordManager {
  board: BoardRect | null = null;
  isBlackView = false;

  setBlackView(flag: boolean) {
    this.isBlackView = flag;
  }

  updateBoard(board: BoardRect | null | undefined) {
    this.board = board ?? null;
  }

  gridToScreen(col: number, row: number): { x: number; y: number } {
    const board = this.board;
    if (!board) throw new Error('棋盘未就绪，无法转换坐标');
    const c = this.isBlackView ? 8 - col : col;
    const r = this.isBlackView ? 9 - row : row;
    return { x: Math.round(c * board.gridWidth + board.left), y: Math.round(r * board.gridHeight + board.top) };
  }

  // The two squares of an ICCS move as grid points (column from file "a", row 0 at rank 9).
  static movePoints(move: string): [GridPoint, GridPoint] {
    const match = /^([a-i])([0-9])([a-i])([0-9])/.exec(move ?? '');
    if (!match) throw new Error('非法iccs坐标格式');
    const point = (file: string, rank: string) => ({ col: file.charCodeAt(0) - 97, row: 9 - Number(rank) });
    return [point(match[1], match[2]), point(match[3], match[4])];
  }
}
