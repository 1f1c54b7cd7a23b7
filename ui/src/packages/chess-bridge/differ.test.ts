import { describe, expect, it } from 'vitest';
import { placementText, XIANGQI_START_FEN, type Board } from '../chess-shared';
import { Game } from '../chess-game';
import { featureText, type SampleStyle } from '../../../tests/fake-native/cell-samples';
import { Differ, splitAtLargestGap } from './differ';

const boardAfter = (...moves: string[]) => {
  const game = new Game(XIANGQI_START_FEN, { variant: 'xq' });
  for (const m of moves) game.play(m);
  return game.position.board;
};
const fenOf = (board: Board) => placementText(board) + ' w';
const start = boardAfter();

function rig() {
  let clock = 0;
  const lines: string[] = [];
  const log = (...a: unknown[]) => lines.push(a.join(' '));
  const differ = new Differ({ now: () => clock, logger: { info: log, warn: log, error: log } });
  const learnt = (board: Board, style?: (n: number) => SampleStyle | undefined) => {
    const text = featureText(board, { style, mirror: differ.mirror });
    differ.calibrate(text, fenOf(board));
    differ.buildTemplates(text, fenOf(board));
    differ.update(text);
    return text;
  };
  return { differ, lines, learnt, tick: (ms: number) => (clock += ms) };
}

describe('splitting distances at the largest gap', () => {
  it.each([
    ['noise and two moved cells', [0, 1, 2, 1, 40, 44], [4, 5]],
    ['all equal and zero', [0, 0, 0], []],
    ['all equal and above zero', [5, 5, 5], [0, 1, 2]],
    ['one outlier', [3, 3, 3, 90], [3]],
  ])('%s', (_, distances, changed) => {
    const threshold = splitAtLargestGap(distances);
    expect(distances.flatMap((d, i) => (d > threshold ? [i] : []))).toEqual(changed);
  });
});

describe('checking a frame against the baseline', () => {
  it('has no baseline at first, then reports the moved cells, the still state and the unchanged blocks', () => {
    const { differ } = rig();
    const text = featureText(start);
    expect(differ.check(text)).toMatchObject({ changed: true, changedCells: null, still: false, unchangedBlocks: null });
    expect(differ.check(text).still).toBe(true);
    differ.update(text);
    expect(differ.check(text)).toMatchObject({ changed: false, changedCells: [] });

    const moved = featureText(boardAfter('h2e2'));
    const check = differ.check(moved);
    expect(check.changed).toBe(true);
    expect(check.still).toBe(false);
    expect(check.changedCells!.sort((a, b) => a - b)).toEqual([67, 70]);
    // h2 and e2 lie in screen rows 7: blocks 10 and 11; everything else is unchanged.
    expect([...check.unchangedBlocks!].sort((a, b) => a - b)).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14]);
  });

  it('counts a frame as changed 30 s after the last baseline update', () => {
    const { differ, tick } = rig();
    const text = featureText(start);
    differ.update(text);
    tick(29999);
    expect(differ.check(text).changed).toBe(false);
    tick(1);
    expect(differ.check(text).changed).toBe(true);
  });

  it('reports board cells through the mirror when the user plays black', () => {
    const { differ } = rig();
    differ.setMirror(true);
    differ.update(featureText(start, { mirror: true }));
    const check = differ.check(featureText(boardAfter('h2e2'), { mirror: true }));
    expect(check.changedCells!.sort((a, b) => a - b)).toEqual([67, 70]);
  });

  it('keeps a frame still when moved cells keep their class once templates exist', () => {
    const { differ, learnt } = rig();
    learnt(start);
    const noisy = (n: number) => (n === 0 ? { noise: 6, seed: 3 } : undefined);
    differ.check(featureText(start));
    expect(differ.check(featureText(start, { style: noisy })).still).toBe(true);
    expect(differ.check(featureText(boardAfter('h2e2'))).still).toBe(false);
  });

  it('matches the baseline letters against a board layout', () => {
    const { differ, learnt } = rig();
    learnt(start);
    differ.update(featureText(start));
    expect(differ.baselineMatchesLayout(start)).toBe(true);
    expect(differ.baselineMatchesLayout(boardAfter('h2e2'))).toBe(false);
  });
});

describe('templates', () => {
  it('learns each letter and the empty point, classifying every cell of a confirmed board', () => {
    const { differ, learnt } = rig();
    const text = learnt(start);
    expect(differ.replaceScale).toBeGreaterThan(0);
    for (let cell = 0; cell < 90; cell++) {
      const c = differ.classifyCell(text, cell);
      expect(c.kind === 'piece' ? c.char : c.kind).toBe(start[cell] || 'empty');
    }
    expect(differ.matchesCellLanded(text, 0, 'n')).toBe(true);
    expect(differ.matchesCellLanded(text, 0, 'R')).toBe(false);
    expect(differ.matchesCellLanded(text, 40, '')).toBe(true);
  });

  it('is unknown before anything was learnt and after a reset', () => {
    const { differ, learnt } = rig();
    const text = featureText(start);
    expect(differ.classifyCell(text, 0)).toEqual({ kind: 'unknown', distance: Infinity });
    learnt(start);
    differ.reset();
    expect(differ.classifyCell(text, 0).kind).toBe('unknown');
  });

  it('keeps eight samples per letter, dropping the oldest, and skips near copies', () => {
    const { differ } = rig();
    const texts = Array.from({ length: 10 }, (_, seed) => featureText(start, { style: (n) => (n === 0 ? { noise: 40, seed: seed + 1 } : undefined) }));
    for (const text of texts) differ.buildTemplates(text, fenOf(start));
    // The first noisy rook sample is gone; the latest reads at distance 0.
    const latest = differ.classifyCell(texts[9], 0);
    expect(latest).toMatchObject({ kind: 'piece', char: 'r', distance: 0 });
    // Cell 8's clean rook was pushed out once and learnt again, so the third noisy one went too.
    expect(differ.classifyCell(texts[2], 0).distance).toBeGreaterThan(0);
    expect(differ.classifyCell(texts[3], 0).distance).toBe(0);
  });

  it('drops the templates when a board shows no empty point', () => {
    const { differ } = rig();
    const full = Array<string>(90).fill('P');
    differ.buildTemplates(featureText(full), fenOf(start).replace(/^[^ ]+/, placementText(full)));
    expect(differ.replaceScale).toBe(0);
  });

  it('raises the landed tolerance by calibration and drops the templates after three misfits', () => {
    // Three pieces, each 60 brighter than the empty point on four bytes of its own: scale 240.
    const fen = '4k4/9/9/9/9/9/9/9/9/r3K4 w';
    const pieces: Record<number, number> = { 4: 0, 85: 4, 81: 8 };
    const textOf = (lift: Record<number, number> = {}) => {
      const cells = Array.from({ length: 90 }, (_, n) => {
        const bytes = new Uint8Array(12).fill(50);
        const at = pieces[n];
        if (at !== undefined) for (let i = at; i < at + 4; i++) bytes[i] = 110 + (lift[n] ?? 0);
        return Array.from(bytes, (v) => v.toString(16).padStart(2, '0')).join('');
      });
      return '0x' + '0'.repeat(1440) + '|0x' + cells.join('');
    };
    const { differ, lines } = rig();
    differ.buildTemplates(textOf(), fen);
    expect(differ.replaceScale).toBe(240);
    // The rook reads 1.2 scales away: the tolerance rises to 1.1 × 1.2.
    differ.calibrate(textOf({ 81: 72 }), fen);
    expect(differ.classifyCell(textOf({ 81: 72 }), 81)).toMatchObject({ kind: 'piece', char: 'r', distance: 288 });
    expect(differ.landedTolerance).toBeCloseTo(1.32, 5);
    expect(lines).toContain('[Differ] 端点容忍线自校准 1.00 → 1.32 量级');
    // A lower ratio leaves it.
    differ.calibrate(textOf({ 81: 24 }), fen);
    expect(differ.landedTolerance).toBeCloseTo(1.32, 5);

    differ.calibrate(textOf({ 4: 96, 85: 96, 81: 96 }), fen);
    expect(lines).toContain('[Differ] 模板库与画面系统性不符（同子距离远超量级），弃库待重建');
    expect(differ.replaceScale).toBe(0);
    expect(differ.landedTolerance).toBe(1);
  });

  it('drops the templates when the colour is switched', () => {
    const { differ, learnt } = rig();
    learnt(start);
    differ.setMirror(false);
    expect(differ.replaceScale).toBeGreaterThan(0);
    differ.setMirror(true);
    expect(differ.replaceScale).toBe(0);
    expect(differ.mirror).toBe(true);
  });
});
