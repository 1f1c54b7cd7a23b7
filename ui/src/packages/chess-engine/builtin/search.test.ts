import { describe, expect, it } from 'vitest';
import { Board } from './board';
import { parseMove } from './geometry';
import { JsEngine } from './js-engine';
import type { SearchLimits } from './search';
import { TranspositionTable, bitsForMegabytes } from './table';

const limits = (more: Partial<SearchLimits>): SearchLimits => ({ depth: 64, timeMs: 5000, nodes: Infinity, mate: 0, ...more });
const search = (fen: string, more: Partial<SearchLimits>) => {
  const engine = new JsEngine(16);
  engine.setFen(fen);
  return engine.run(limits(more));
};
/** Whether the side to move can force a position without moves for the other side within n moves. */
function forcedMate(board: Board, n: number): boolean {
  return board.legalMoves().some((move) => {
    board.move(move);
    const replies = board.legalMoves();
    const mates =
      replies.length === 0 ||
      (n > 1 &&
        replies.every((reply) => {
          board.move(reply);
          const more = forcedMate(board, n - 1);
          board.undo(reply);
          return more;
        }));
    board.undo(move);
    return mates;
  });
}
const STALEMATE = '4k4/R8/9/9/9/9/9/5R3/9/3K5 b - - 0 1';
const MATED = '1R2k4/R8/9/9/9/9/9/9/9/3K5 b - - 0 1';

describe('mate search', () => {
  it.each([
    ['4k4/R8/1R7/9/9/9/9/9/9/3K5 w - - 0 1', 1],
    ['4k4/9/R8/1R7/9/9/9/9/9/3K5 w - - 0 1', 2],
    ['4ka3/9/9/9/9/9/9/R8/9/3K1R3 w - - 0 1', 2],
    ['4k4/4a4/4b4/9/9/9/9/9/1R7/3K1R3 w - - 0 1', 3],
  ])('finds the mate of %s in %i and none in fewer moves', async (fen, moves) => {
    const found = await search(fen, { mate: moves });
    expect(found).toMatchObject({ mate: true, mateIn: moves, aborted: false });
    expect(found.pv.length).toBe(2 * moves - 1);
    const board = new Board(fen);
    for (const move of found.pv) expect(board.play(parseMove(move))).toBe(true);
    expect(board.legalMoves()).toEqual([]);
    expect(found.iterations?.map((it) => it.depth)).toEqual(Array.from({ length: found.iterations!.length }, (_, i) => 2 * i + 1));
    if (moves > 1) expect(forcedMate(new Board(fen), moves - 1)).toBe(false);
  });
});

describe('normal search', () => {
  it.each([
    ['mated', MATED],
    ['without a move though not in check', STALEMATE],
  ])('scores a side %s as lost, with no move', async (_, fen) => {
    expect(await search(fen, { depth: 3 })).toMatchObject({ bestMove: null, score: -30000, depth: 1, pv: [] });
  });

  it('finds a mate in one and stops deepening', async () => {
    const fen = '4k4/R8/1R7/9/9/9/9/9/9/3K5 w - - 0 1';
    const result = await search(fen, { depth: 10 });
    expect(result).toMatchObject({ score: 29999, depth: 1 });
    const board = new Board(fen);
    board.play(parseMove(result.bestMove!));
    expect(board.legalMoves()).toEqual([]);
  });

  it('takes a hanging rook', async () => {
    const result = await search('4k4/9/9/9/9/9/4r4/9/4R4/3K5 w - - 0 1', { depth: 4 });
    expect(result.bestMove).toBe('e1e3');
  });

  it('reports each finished iteration and keeps to the node limit', async () => {
    const engine = new JsEngine(16);
    engine.setFen(new Board().fen());
    const depths: number[] = [];
    const result = await engine.run(limits({ depth: 4 }), (info) => depths.push(info.depth));
    expect(depths).toEqual([1, 2, 3, 4]);
    expect(result).toMatchObject({ depth: 4, aborted: false });
    expect(result.pv[0]).toBe(result.bestMove);
    const limited = await engine.run(limits({ nodes: 500 }));
    expect(limited.aborted).toBe(true);
    expect(limited.nodes).toBeLessThanOrEqual(500);
  });

  it('keeps to the given root moves', async () => {
    const result = await search(new Board().fen(), { depth: 3, searchMoves: [parseMove('a3a4'), parseMove('i3i4')] });
    expect(['a3a4', 'i3i4']).toContain(result.bestMove);
  });

  it('gives the empty aborted result when stopped before any iteration', async () => {
    const engine = new JsEngine(16);
    engine.setFen(new Board().fen());
    const running = engine.run(limits({ depth: 10 }));
    engine.stop();
    expect(await running).toEqual({ bestMove: null, score: 0, depth: 0, pv: [], nodes: 0, ms: expect.any(Number), aborted: true });
  });

  it('refuses to search before a position is set', async () => {
    await expect(new JsEngine(16).run(limits({}))).rejects.toThrow('JsEngine: 先 setFen()');
  });
});

describe('transposition table', () => {
  it.each([
    ['16', 20],
    ['1', 16],
    ['256', 22],
    ['64', 22],
    ['abc', 20],
  ])('Hash %s MB gives 2^%i entries', (value, bits) => {
    expect(bitsForMegabytes(value)).toBe(bits);
  });

  it('keeps sizes within 2^10 to 2^24 entries', () => {
    expect([new TranspositionTable(4).size, new TranspositionTable(30).size]).toEqual([1 << 10, 1 << 24]);
  });

  it('stores mate scores relative to the node and empties itself after generation 250', () => {
    const table = new TranspositionTable(10);
    table.store(7, 3, 29990, 1, 123, 4);
    const entry = table.probe(7);
    expect([table.score(entry, 4), table.score(entry, 6), table.move(entry)]).toEqual([29990, 29988, 123]);
    for (let i = 0; i < 248; i++) table.nextGeneration();
    expect([table.generation, table.probe(7) >= 0]).toEqual([249, true]);
    table.nextGeneration();
    table.nextGeneration();
    expect([table.generation, table.probe(7)]).toEqual([1, -1]);
  });

  it('keeps a deeper entry of the same position in the same search', () => {
    const table = new TranspositionTable(10);
    table.store(7, 5, 10, 1, 1, 0);
    table.store(7, 2, 20, 1, 2, 0);
    expect(table.move(table.probe(7))).toBe(1);
    table.nextGeneration();
    table.store(7, 2, 20, 1, 2, 0);
    expect(table.move(table.probe(7))).toBe(2);
  });
});
