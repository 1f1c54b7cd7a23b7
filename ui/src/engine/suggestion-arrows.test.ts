import { describe, expect, it } from 'vitest';
import type { AnalysisLine } from '../packages/chess-engine';
import { suggestionArrows } from './suggestion-arrows';

const line = (move: string, score: number): AnalysisLine => ({ move, pv: [move, 'a9a8'], score, depth: 5 });
const LINES = [line('h2e2', 30), line('b0c2', 20), line('h0g2', 10)];
const RED = 'F w - - 0 1';
const BLACK = 'F b - - 0 1';

describe('suggestion arrows', () => {
  it.each([
    ['one arrow without multipv', LINES, 1, RED, RED, [{ from: 'h2', to: 'e2', colour: '#df162ae0', label: undefined }]],
    ['numbered arrows up to multipv, black colour', LINES, 2, BLACK, BLACK,
      [{ from: 'h2', to: 'e2', colour: '#14db56d9', label: 1 }, { from: 'b0', to: 'c2', colour: '#14db56d9', label: 2 }]],
    ['as many as there are lines', LINES.slice(0, 1), 5, RED, RED, [{ from: 'h2', to: 'e2', colour: '#df162ae0', label: 1 }]],
    ['none for another shown position', LINES, 3, BLACK, RED, []],
    ['none before a search', LINES, 1, RED, null, []],
    ['none without lines', [], 1, RED, RED, []],
  ])('%s', (_, lines, multipv, shown, searched, arrows) => {
    expect(suggestionArrows(lines, multipv, shown, searched)).toEqual(arrows);
  });
});
