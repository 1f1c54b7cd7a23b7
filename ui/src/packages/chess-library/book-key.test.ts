import { describe, expect, it } from 'vitest';
import { BOOK_KEY_TABLE, BOOK_SIDE_KEY } from './book-key-table';
import { bookKey, flipFen, flipMove, iccsToMoveCode, moveCodeToIccs, squareCode } from './book-key';

const START = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
const entry = (piece: number, file: number, row: number) => BOOK_KEY_TABLE[piece * 256 + squareCode(file, row)];
const xor = (...values: bigint[]) => values.reduce((a, b) => a ^ b, 0n).toString();

describe('book position key', () => {
  it('uses a table of 14 × 256 values that starts with the book format\'s known ones', () => {
    expect(BOOK_KEY_TABLE).toHaveLength(3584);
    expect(BOOK_KEY_TABLE.slice(0, 3)).toEqual([0x7130b4bd8f138026n, 0x451a5f875056ae15n, 0x9023211db6e216ddn]);
    expect(BOOK_SIDE_KEY).toBe(0xa0ce2af90c452f58n);
    expect(new Set(BOOK_KEY_TABLE).size).toBe(3584);
  });

  it.each([
    ['two kings, red to move', '4k4/9/9/9/9/9/9/9/9/4K4 w', xor(entry(7, 4, 0), entry(0, 4, 9), BOOK_SIDE_KEY)],
    ['two kings, black to move', '4k4/9/9/9/9/9/9/9/9/4K4 b', xor(entry(7, 4, 0), entry(0, 4, 9))],
    ['a rook on a9 and a pawn on i0', 'r8/9/9/9/9/9/9/9/9/8P b', xor(entry(11, 0, 0), entry(6, 8, 9))],
    ['unknown letters skipped without moving on', 'rx7/9/9/9/9/9/9/9/9/8P b', xor(entry(11, 0, 0), entry(6, 8, 9))],
    ['a digit that stops at file i', '99c/9/9/9/9/9/9/9/9/9 b', xor(entry(12, 8, 0))],
    ['ranks past rank 0 ignored', '9/9/9/9/9/9/9/9/9/9/R8 b', xor()],
  ])('is the XOR of the table entries: %s', (_, fen, key) => {
    expect(bookKey(fen)).toBe(key);
  });

  it('counts a "w" anywhere in the text as red to move', () => {
    expect(bookKey('4k4/9/9/9/9/9/9/9/9/4K4 b w')).toBe(bookKey('4k4/9/9/9/9/9/9/9/9/4K4 w'));
  });

  it.each([
    ['the start position', START, '4896083995135976248'],
    ['after h2e2', 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1', '10566397308131519984'],
  ])('keeps the key of %s', (_, fen, key) => {
    expect(bookKey(fen)).toBe(key);
  });

  it('is unsigned decimal text below 2^64', () => {
    const key = BigInt(bookKey(START));
    expect(key >= 0n && key < 1n << 64n).toBe(true);
  });
});

describe('flipped positions and move codes', () => {
  it('flips ranks, colours and the side to move', () => {
    expect(flipFen('4k4/9/9/9/9/9/9/9/2C6/3K5 w - - 0 1')).toBe('3k5/2c6/9/9/9/9/9/9/9/4K4 b - - 0 1');
    expect(flipFen(flipFen(START))).toBe(START);
  });

  it.each([
    ['h2e2', 'h7e7'],
    ['a0a9', 'a9a0'],
  ])('reads %s of the flipped position as %s', (move, flipped) => {
    expect(flipMove(move)).toBe(flipped);
  });

  it.each([
    ['h2e2', 170 * 256 + 167],
    ['a9a8', 51 * 256 + 67],
    ['i0i1', 203 * 256 + 187],
  ])('codes %s as from × 256 + to', (iccs, code) => {
    expect(iccsToMoveCode(iccs)).toBe(code);
    expect(moveCodeToIccs(code)).toBe(iccs);
  });

  it.each([0, 50 * 256 + 51, 51 * 256 + 204])('refuses the code %i that leaves the board', (code) => {
    expect(() => moveCodeToIccs(code)).toThrow('无效的开局库格子');
  });
});
