import { describe, expect, it } from 'vitest';
import { squareIndex, squareName, XIANGQI_START_FEN } from '../chess-shared';
import { legalMoves, type Move } from './moves';
import { positionFromFen, type Position } from './position';

function perft(position: Position, depth: number): number {
  const moves = legalMoves(position);
  if (depth === 1) return moves.length;
  let count = 0;
  for (const { from, to } of moves) {
    const board = [...position.board];
    board[to] = board[from];
    board[from] = '';
    count += perft({ ...position, board, side: position.side === 'w' ? 'b' : 'w' }, depth - 1);
  }
  return count;
}

const text = (moves: Move[]) => moves.map((m) => squareName(m.from) + squareName(m.to)).sort();

describe('legal moves', () => {
  it.each([
    [1, 44],
    [2, 1920],
    [3, 79666],
  ])('xiangqi from the start, depth %i: %i', (depth, count) => {
    expect(perft(positionFromFen(XIANGQI_START_FEN), depth)).toBe(count);
  });

  it.each([
    ['a hidden piece on b0 moves as a knight', 'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2A2C2P5N2B2r2a2c2p5n2b2 - 0 1', 'b0', ['b0a2', 'b0c2']],
    ['a hidden piece on d0 moves as an advisor', 'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2A2C2P5N2B2r2a2c2p5n2b2 - 0 1', 'd0', ['d0e1']],
    ['a revealed advisor moves anywhere in Jieqi', '5k3/9/9/9/9/4A4/9/9/9/3K5 w - - 0 1', 'e4', ['e4d3', 'e4d5', 'e4f3', 'e4f5']],
    ['a revealed bishop crosses the river in Jieqi', '4k4/9/9/9/9/4B4/9/9/9/3K5 w - - 0 1', 'e4', ['e4c2', 'e4c6', 'e4g2', 'e4g6']],
  ])('%s', (_, fen, from, wanted) => {
    const jieqi = positionFromFen(fen, 'jieqi');
    expect(text(legalMoves(jieqi).filter((m) => m.from === squareIndex(from)))).toEqual(wanted);
  });

  it('a king may not step onto the open file of the other king', () => {
    const position = positionFromFen('3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1');
    expect(text(legalMoves(position))).toEqual(['e0e1', 'e0f0']);
  });

  it('keeps a xiangqi advisor in the palace', () => {
    const position = positionFromFen('5k3/9/9/9/9/9/9/9/4A4/3K5 w - - 0 1', 'xq');
    expect(text(legalMoves(position).filter((m) => m.from === squareIndex('e1')))).toEqual(['e1d2', 'e1f0', 'e1f2']);
  });

  it('keeps a xiangqi bishop on its side of the river', () => {
    const position = positionFromFen('4k4/9/9/9/9/4B4/9/9/9/3K5 w - - 0 1', 'xq');
    expect(text(legalMoves(position).filter((m) => m.from === squareIndex('e4')))).toEqual(['e4c2', 'e4g2']);
  });
});
