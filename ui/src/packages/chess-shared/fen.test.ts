import { describe, expect, it } from 'vitest';
import { parseIccs, squareIndex, squareName } from './board';
import { JIEQI_START_FEN, normaliseFen, readFen, writeFen, XIANGQI_START_FEN } from './fen';
import { parsePool, poolText } from './pool';

describe('FEN', () => {
  it.each([
    XIANGQI_START_FEN,
    JIEQI_START_FEN,
    '4k4/9/9/9/9/9/9/9/4A4/3K5 b - - 12 40',
    'xxxxkxxx1/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX b R2A2C2P5N2B2r2a2c2p5n2b1 - 3 2',
  ])('reads and writes %s unchanged', (fen) => {
    expect(writeFen(readFen(fen))).toBe(fen);
  });

  it.each([
    ['the older layout, pool before side', 'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX R2A2C2P5N2B2r2a2c2p5n2b2 w 0 1', JIEQI_START_FEN],
    ['the older layout without counters', 'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX R2A2C2P5N2B2r2a2c2p5n2b2 w', JIEQI_START_FEN],
    ['a short form with its pool', 'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2A2C2P5N2B2r2a2c2p5n2b2', JIEQI_START_FEN],
    ['placement and side only', 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w', XIANGQI_START_FEN],
  ])('completes %s', (_, fen, wanted) => {
    expect(normaliseFen(fen).join(' ')).toBe(wanted);
    expect(writeFen(readFen(fen))).toBe(wanted);
  });

  it.each([
    ['kings facing each other', '4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1', '双方将帅对视，局面非法'],
    ['nine rows', '4k4/9/9/9/9/9/9/9/3K5 w - - 0 1', 'FEN 格式错误'],
    ['a row of eight cells', '4k3/9/9/9/9/9/9/9/9/3K5 w - - 0 1', 'FEN 格式错误'],
    ['an unknown letter', '4k4/9/9/9/9/9/9/9/9/3K4Q w - - 0 1', 'FEN 格式错误'],
    ['a hidden piece off its start squares', '3k5/9/9/9/4X4/9/9/9/9/4K4 w P1 - 0 1', 'FEN 格式错误'],
    ['a king outside the palace', '3k5/9/9/9/9/9/9/9/9/K8 w - - 0 1', 'FEN 格式错误'],
    ['an invalid pool', '3k5/9/9/9/9/9/9/9/9/4K4 w R3 - 0 1', 'FEN 格式错误'],
  ])('refuses %s', (_, fen, message) => {
    expect(() => readFen(fen)).toThrow(message);
  });
});

describe('pool text', () => {
  it('reads the start pool as 2 of each piece and 5 pawns and writes it in its order', () => {
    const pool = parsePool('r2a2c2p5n2b2B2N2P5C2A2R2')!;
    expect(pool).toEqual({ R: 2, A: 2, C: 2, P: 5, N: 2, B: 2, r: 2, a: 2, c: 2, p: 5, n: 2, b: 2 });
    expect(poolText(pool)).toBe('R2A2C2P5N2B2r2a2c2p5n2b2');
  });

  it.each([
    ['-', {}],
    ['P1p3', { P: 1, p: 3 }],
    ['R3', null],
    ['P6', null],
    ['R1R1', null],
    ['R0', null],
    ['K1', null],
    ['R', null],
  ])('%s', (text, wanted) => {
    expect(parsePool(text)).toEqual(wanted);
  });

  it('writes an empty pool as "-"', () => expect(poolText({})).toBe('-'));
});

describe('squares and ICCS moves', () => {
  it.each([
    ['a9', 0], ['i9', 8], ['a0', 81], ['e0', 85], ['i0', 89],
  ])('%s is cell %i', (square, index) => {
    expect(squareIndex(square)).toBe(index);
    expect(squareName(index)).toBe(square);
  });

  it.each([
    ['h2e2', { from: squareIndex('h2'), to: squareIndex('e2'), letters: '' }],
    ['b0c2Np', { from: squareIndex('b0'), to: squareIndex('c2'), letters: 'Np' }],
  ])('reads %s', (text, wanted) => {
    expect(parseIccs(text)).toEqual(wanted);
  });

  it.each(['h2e', 'j2e2', 'h2e2NNN', 'h2e2X', 'H2E2'])('refuses %s', (text) => {
    expect(() => parseIccs(text)).toThrow(`非法 ICCS 着法: ${text}`);
  });

  it('refuses a square outside the board', () => {
    expect(() => squareIndex('k3')).toThrow('非法格子格式: k3');
  });
});
