import { describe, expect, it } from 'vitest';
import type { AnalysisLine } from '../packages/chess-engine';
import { squareIndex } from '../packages/chess-shared';
import { suggestionArrows } from './suggestion-arrows';

const line = (move: string, score: number): AnalysisLine => ({ move, pv: [move, 'a9a8'], score, depth: 5 });
const LINES = [line('h2e2', 30), line('b0c2', 20), line('h0g2', 10)];
const RED = 'F w - - 0 1';
const BLACK = 'F b - - 0 1';
const at = (from: string, to: string, side: 'w' | 'b', label?: string) => ({ from: squareIndex(from), to: squareIndex(to), side, ...(label ? { label } : {}) });

describe('suggestion arrows', () => {
  it.each([
    ['one arrow without multipv', LINES, 1, RED, RED, [at('h2', 'e2', 'w')]],
    ['numbered arrows up to multipv, for black', LINES, 2, BLACK, BLACK, [at('h2', 'e2', 'b', '1'), at('b0', 'c2', 'b', '2')]],
    ['as many as there are lines', LINES.slice(0, 1), 5, RED, RED, [at('h2', 'e2', 'w', '1')]],
    ['none for another shown position', LINES, 3, BLACK, RED, []],
    ['none before a search', LINES, 1, RED, null, []],
    ['none without lines', [], 1, RED, RED, []],
  ])('%s', (_, lines, multipv, shown, searched, arrows) => {
    expect(suggestionArrows(lines, multipv, shown, searched)).toEqual(arrows);
  });
});
