import { describe, expect, it, vi } from 'vitest';
import { newNode } from '../packages/chess-game';
import { bookAnalysisOf, scoreBookMove, toggleVariation } from './recommendation-view';

const FEN = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
const HIT = {
  bestmove: 'h2e2', source: 'library', fen: FEN,
  moves: [{ notation: 'h2e2', score: 30 }, { notation: 'b0c2', enable: 0, score: 9 }, { notation: 'c3c4' }],
  details: { libraryInfo: { moveCount: 3, source: 'cloud' as const } },
};

describe('book analysis beside the board', () => {
  it('shows a xiangqi book hit with its enabled moves', () => {
    expect(bookAnalysisOf(HIT, false)).toEqual({
      librarySource: 'cloud', bestmove: 'h2e2', moveCount: 3, fen: FEN, moves: [{ notation: 'h2e2', score: 30 }, { notation: 'c3c4', score: 0 }],
    });
  });

  it.each([
    ['an engine recommendation', { ...HIT, source: 'engine', details: undefined }, false],
    ['a book hit in Jieqi', HIT, true],
    ['an empty recommendation', { bestmove: null, fen: FEN }, false],
  ])('clears it for %s', (_, recommendation, jieqi) => {
    expect(bookAnalysisOf(recommendation, jieqi)).toBeNull();
  });
});

describe('scoring a book move', () => {
  const engine = (idle = true, score: unknown = { cp: 42 }) => ({ isIdle: idle, search: vi.fn(async () => ({ score }) as never) });

  it.each([
    ['a depth of 18', { searchFlags: 1, searchDepth: 18 }, 10],
    ['a depth of 6', { searchFlags: 1, searchDepth: 6 }, 6],
    ['time only', { searchFlags: 2, searchDepth: 18 }, 10],
  ])('searches at most depth 10 with %s', async (_, config, depth) => {
    const e = engine();
    const node = newNode('h2e2', null);
    await scoreBookMove(e, true, node, FEN, config, vi.fn());
    expect(e.search).toHaveBeenCalledWith(FEN, { depth });
    expect([node.score, node.mate]).toEqual([42, null]);
  });

  it.each([
    ['the engine is busy', engine(false), true, null],
    ['the engine is not running', engine(), false, null],
    ['the move is rated already', engine(), true, '好棋'],
  ])('leaves the move alone when %s', async (_, e, alive, rating) => {
    const node = { ...newNode('h2e2', null), rating };
    await scoreBookMove(e, alive, node, FEN, { searchFlags: 1, searchDepth: 12 }, vi.fn());
    expect(e.search).not.toHaveBeenCalled();
  });

  it('warns when the search fails', async () => {
    const warn = vi.fn();
    const failing = { isIdle: true, search: vi.fn(async () => Promise.reject(new Error('gone'))) };
    await scoreBookMove(failing, true, newNode('h2e2', null), FEN, { searchFlags: 0, searchDepth: 0 }, warn);
    expect(warn).toHaveBeenCalledWith('库命中补分失败', new Error('gone'));
  });
});

describe('变招', () => {
  it.each([
    ['bans a legal first move', null, 'h2e2', ['h2e2', 'b0c2'], 'h2e2', 1],
    ['lifts the ban when used again', 'h2e2', 'b0c2', ['h2e2', 'b0c2'], null, 1],
    ['keeps the only legal move', null, 'h2e2', ['h2e2'], undefined, 0],
    ['ignores an illegal first move', null, 'a0a9', ['h2e2', 'b0c2'], undefined, 0],
    ['ignores a missing first move', null, null, ['h2e2', 'b0c2'], undefined, 0],
  ])('%s', async (_, banned, firstMove, legalMoves, ban, asked) => {
    const setBan = vi.fn();
    const reanalyze = vi.fn(async () => null);
    await toggleVariation({ banned, firstMove, legalMoves, setBan, reanalyze, warn: vi.fn() });
    expect(setBan.mock.calls[0]?.[0]).toBe(ban);
    expect(reanalyze).toHaveBeenCalledTimes(asked);
  });

  it('warns when the new analysis fails', async () => {
    const warn = vi.fn();
    await toggleVariation({ banned: null, firstMove: 'h2e2', legalMoves: ['h2e2', 'b0c2'], setBan: vi.fn(), reanalyze: () => Promise.reject(new Error('x')), warn });
    expect(warn).toHaveBeenCalledWith('变招分析失败', new Error('x'));
  });
});
