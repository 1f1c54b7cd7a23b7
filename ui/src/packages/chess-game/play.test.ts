import { describe, expect, it } from 'vitest';
import { JIEQI_START_FEN, poolText, squareIndex } from '../chess-shared';
import { playMove } from './play';
import { estimatePool, correctPool } from './pool-estimate';
import { positionFen, positionFromFen } from './position';

const start = () => positionFromFen(JIEQI_START_FEN);

describe('playing Jieqi moves', () => {
  it('a hidden piece on b0 moves as a knight and becomes the identity of its move text', () => {
    const played = playMove(start(), 'b0c2N');
    expect(played.position.board[squareIndex('c2')]).toBe('N');
    expect(played.move).toBe('b0c2N');
    expect(poolText(played.position.pool)).toBe('R2A2C2P5N1B2r2a2c2p5n2b2');
    expect(played.position.side).toBe('b');
  });

  it.each([
    ['names an identity no longer in the pool', '3k5/9/9/9/9/9/9/9/9/X3K4 w P1 - 0 1', 'a0a1R'],
    ['names an identity of the other side', JIEQI_START_FEN, 'b0c2n'],
    ['carries a letter for a revealed piece that takes nothing', '4k4/9/9/9/9/9/9/9/4N4/3K5 w - - 0 1', 'e1c2N'],
    ['moves a hidden piece off its role', JIEQI_START_FEN, 'b0b1N'],
  ])('a move text that %s is invalid', (_, fen, move) => {
    expect(() => playMove(positionFromFen(fen, 'jieqi'), move)).toThrow(`非法 ICCS 着法: ${move}`);
  });

  it('draws a reveal from the pool in proportion to the counts', () => {
    // Pool R2 A2 C2 P5 N2 B2 in that order: 0.5 of 15 lands in the pawns.
    const played = playMove(start(), 'a3a4', () => 0.5);
    expect(played.move).toBe('a3a4P');
    const last = playMove(start(), 'a3a4', () => 0.999);
    expect(last.move).toBe('a3a4B');
  });

  it('capturing a hidden piece without a letter draws its identity and marks the pool estimated', () => {
    const position = positionFromFen('3k5/9/9/x8/9/9/9/9/9/R3K4 w p5 - 0 1', 'jieqi');
    const played = playMove(position, 'a0a6', () => 0);
    expect(played.move).toBe('a0a6p');
    expect(played.captured).toBe('p');
    expect(played.position.poolEstimated).toBe(true);
    expect(poolText(played.position.pool)).toBe('p4');
  });

  it('a hidden piece revealed as a knight taking a hidden pawn carries "N" then "p"', () => {
    // The hidden piece on b2 moves as a cannon, whatever it turns out to be.
    const position = positionFromFen('3k5/9/1x7/9/1p7/9/9/1X7/9/4K4 w N2p5 - 0 1', 'jieqi');
    const played = playMove(position, 'b2b7Np');
    expect([played.move, played.position.board[squareIndex('b7')], poolText(played.position.pool)]).toEqual(['b2b7Np', 'N', 'N1p4']);
  });

  it.each([
    ['a capture', '4k4/9/9/9/9/9/9/9/4n4/3KR4 w - - 7 9', 'e0e1', 0, 9],
    ['a pawn move', '4k4/9/9/9/9/9/4P4/9/9/3K5 w - - 7 9', 'e3e4', 0, 9],
    ['a quiet move by black', '4k4/9/9/9/9/9/9/9/9/3KR4 b - - 7 9', 'e9f9', 8, 10],
  ])('counters after %s', (_, fen, move, half, full) => {
    const { position } = playMove(positionFromFen(fen), move);
    expect([position.halfmove, position.fullmove]).toEqual([half, full]);
  });

  it('writes the position after a move', () => {
    expect(positionFen(playMove(positionFromFen('rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1'), 'h2e2').position))
      .toBe('rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1');
  });
});

describe('pool estimate and correction', () => {
  it('3 hidden red pieces and none revealed give a red pool of 3', () => {
    const position = positionFromFen('3k5/9/9/9/9/9/9/9/9/XX2KX3 w - - 0 1', 'jieqi');
    // Taken from the largest kind, the first of rook, knight, bishop, advisor, cannon, pawn on ties.
    expect(estimatePool(position.board)).toEqual({ A: 1, C: 1, P: 1 });
  });

  it('leaves nothing hidden when no piece is hidden', () => {
    expect(estimatePool(positionFromFen('3k5/9/9/9/9/9/9/9/9/RR2K4 w - - 0 1', 'jieqi').board)).toEqual({});
  });

  it('takes revealed pieces out of the full pool first', () => {
    // Red shows both rooks and both cannons; its seven hidden pieces are drawn from the other 11.
    const board = positionFromFen('3k5/9/9/9/9/9/X1X1X1X1X/1X5X1/9/R1C1K1C1R w - - 0 1', 'jieqi').board;
    expect(estimatePool(board)).toEqual({ A: 2, P: 2, N: 1, B: 2 });
  });

  it.each([
    [{ P: 5 }, 'P', 1, { P: 5 }],
    [{ P: 1 }, 'P', -1, {}],
    [{}, 'r', 1, { r: 1 }],
    [{ R: 2 }, 'R', -1, { R: 1 }],
  ])('correcting %j by %s %i gives %j', (pool, letter, step, wanted) => {
    expect(correctPool(pool, letter, step)).toEqual(wanted);
  });
});
