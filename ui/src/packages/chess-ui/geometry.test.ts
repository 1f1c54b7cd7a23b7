import { describe, expect, it } from 'vitest';
import { squareIndex } from '../chess-shared';
import { arrowPoints, boardSize, gridPoint, squareAt } from './geometry';
import { BOARD_SKINS, boardSkin } from './skins';

const sq = squareIndex;

describe('board geometry', () => {
  // Corners of the grid in red's view (a9 top left, i0 bottom right) for every skin of the table.
  it.each(BOARD_SKINS.map((s) => [s.name, s] as const))('grid points of %s', (_, skin) => {
    expect(gridPoint(skin, sq('a9'))).toEqual({ x: skin.offsetX, y: skin.offsetY });
    const far = gridPoint(skin, sq('i0'));
    expect(far.x).toBeCloseTo(skin.offsetX + 8 * skin.gridWidth, 6);
    expect(far.y).toBeCloseTo(skin.offsetY + 9 * skin.gridHeight, 6);
    // Flipped, black's side is at the bottom.
    expect(gridPoint(skin, sq('i0'), true)).toEqual({ x: skin.offsetX, y: skin.offsetY });
    const { width, height } = boardSize(skin);
    expect(width).toBe(Math.round(2 * skin.offsetX + 8 * skin.gridWidth));
    expect(height).toBe(Math.round(2 * skin.offsetY + 9 * skin.gridHeight));
  });

  it.each([
    ['e0', false], ['e0', true], ['b7', false], ['h2', true], ['a9', false], ['i4', true],
  ])('a click near the point of %s (flipped %s) finds it', (square, flipped) => {
    const skin = boardSkin('niupizhi');
    const p = gridPoint(skin, sq(square), flipped);
    expect(squareAt(skin, { x: p.x + skin.gridWidth * 0.4, y: p.y - skin.gridHeight * 0.4 }, flipped)).toBe(sq(square));
  });

  it('a click outside the grid finds no square', () => {
    const skin = boardSkin('default');
    expect(squareAt(skin, { x: 2, y: 2 })).toBeNull();
    expect(squareAt(skin, { x: skin.offsetX, y: skin.offsetY + 10 * skin.gridHeight })).toBeNull();
  });
});

describe('arrow geometry', () => {
  const skin = boardSkin('default');
  const at = (square: string, flipped = false) => gridPoint(skin, sq(square), flipped);
  it.each([
    // move, elbow option, flipped, expected corner points
    ['b0c2', false, false, ['b0', 'c2']],
    ['b0c2', true, false, ['b0', 'b2', 'c2']],
    ['b0a2', true, true, ['b0', 'b2', 'a2']],
    ['h9f8', true, false, ['h9', 'f9', 'f8']],
    ['g7e6', true, true, ['g7', 'e7', 'e6']],
    ['h2e2', true, false, ['h2', 'e2']],
    ['a0a9', true, false, ['a0', 'a9']],
  ])('%s (elbow %s, flipped %s)', (move, knightElbow, flipped, points) => {
    const got = arrowPoints(skin, sq(move.slice(0, 2)), sq(move.slice(2, 4)), { knightElbow, flipped });
    expect(got).toEqual(points.map((p) => at(p, flipped)));
  });
});
