import { describe, expect, it } from 'vitest';
import { XIANGQI_START_FEN } from '../chess-shared';
import { positionFromFen } from '../chess-game';
import { detailText, featureText, sample } from '../../../tests/fake-native/cell-samples';
import { boardKey, parseCells, parseDetailText, sampleDistance } from './feature-text';

const start = positionFromFen(XIANGQI_START_FEN).board;
const hex = (bytes: Uint8Array) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
const cell = (value: number) => hex(new Uint8Array(12).fill(value));

describe('reading the cell text of a capture', () => {
  const full = featureText(start);
  const afterBar = full.slice(full.indexOf('|') + 1);
  it.each([
    ['the capture text as written', full, 90],
    ['cells without their "0x"', full.replace('|0x', '|'), 90],
    ['a frame part of 16 digits', '0x' + '0'.repeat(16) + '|' + afterBar, 90],
    ['no "|": cells only', afterBar, 90],
    ['no "|" and no "0x"', afterBar.slice(2), 90],
    ['a bare frame hash', '0x' + 'a'.repeat(16), 0],
    ['31 digits without "|"', 'b'.repeat(31), 0],
    ['32 digits without "|": one cell', cell(3) + cell(4).slice(0, 8), 1],
    ['shorter than one cell', '0x' + '0'.repeat(16) + '|0x' + 'f'.repeat(23), 0],
    ['digits beyond the last whole cell', full + 'abc', 90],
    ['a bad digit among the cells', full.slice(0, -5) + 'z' + full.slice(-4), 0],
  ])('%s', (_, text, count) => {
    expect(parseCells(text)).toHaveLength(count);
  });

  it('reads the cells after the bar in screen order', () => {
    const cells = parseCells('0x' + '1'.repeat(40) + '|0x' + cell(9) + cell(200));
    expect(Array.from(cells[0])).toEqual(Array(12).fill(9));
    expect(Array.from(cells[1])).toEqual(Array(12).fill(200));
  });
});

describe('reading detail samples', () => {
  const two = detailText(start, [0, 4]);
  it.each([
    ['two samples', two, 2],
    ['without "0x"', two.slice(2), 2],
    ['digits beyond the last whole sample', two + 'ff', 2],
    ['a non-hex character voids all', two.slice(0, 100) + 'g' + two.slice(101), 0],
    ['nothing asked', '0x', 0],
  ])('%s', (_, text, count) => {
    expect(parseDetailText(text)).toHaveLength(count);
  });

  it('keeps the order asked for', () => {
    const [king, corner] = parseDetailText(detailText(start, [4, 0]));
    expect(Array.from(king)).toEqual(Array.from(sample('k', 768)));
    expect(Array.from(corner)).toEqual(Array.from(sample('r', 768)));
  });
});

describe('distances and the board key', () => {
  it('adds byte differences and stops at the bound', () => {
    const a = new Uint8Array(768).fill(10);
    const b = new Uint8Array(768).fill(12);
    expect(sampleDistance(a, b)).toBe(1536);
    expect(sampleDistance(a, b, 100)).toBe(100);
  });

  it('ignores the three low bits of every byte and depends on the cell order', () => {
    const cells = (...values: number[]) => values.map((v) => new Uint8Array(12).fill(v));
    const key = boardKey(cells(16, 64, 200));
    expect(key).toMatch(/^[0-9a-f]{1,8}$/);
    expect(boardKey(cells(23, 71, 207))).toBe(key);
    expect(boardKey(cells(24, 64, 200))).not.toBe(key);
    expect(boardKey(cells(64, 16, 200))).not.toBe(key);
  });

  it('is the XOR of the cells\' FNV hashes', () => {
    let h = 2166136261 ^ 0;
    for (let i = 0; i < 12; i++) h = Math.imul(h ^ (255 >> 3), 16777619) >>> 0;
    expect(boardKey([new Uint8Array(12).fill(255)])).toBe((h >>> 0).toString(16));
  });
});
