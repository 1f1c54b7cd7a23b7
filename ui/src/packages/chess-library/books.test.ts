import { describe, expect, it, vi } from 'vitest';
import { bookKey, flipFen, iccsToMoveCode } from './book-key';
import { createBookPanel, isPlayableBookMove, type PanelBook } from './book-panel';
import { parseCloudAnswer } from './cloud-library';
import { LocalLibraryService } from './local-library';
import { bookScoreDescription } from './score-descriptions';

const START = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
const AFTER_H2E2 = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1';
const row = (iccs: string, extra: Record<string, unknown> = {}) => ({ move: String(iccsToMoveCode(iccs)), ...extra });

// A book file held in memory, filed under the same keys the lookups form.
function bookOf(positions: Record<string, Record<string, unknown>[]>) {
  const byKey = new Map(Object.entries(positions).map(([fen, rows]) => [bookKey(fen), rows]));
  const asked: string[] = [];
  const query = vi.fn(async (_path: string, key: string) => {
    asked.push(key);
    return byKey.get(key) ?? [];
  });
  return { query, asked };
}

describe('local book service', () => {
  it('refuses to be made without a path', () => {
    expect(() => new LocalLibraryService('', bookOf({}).query)).toThrow('开局库文件路径不能为空');
  });

  it('refuses an empty FEN', async () => {
    await expect(new LocalLibraryService('a.obk', bookOf({}).query).queryAll('')).rejects.toThrow('局面FEN字符串不能为空');
  });

  it('answers the position\'s moves in the book\'s order with the interface\'s names', async () => {
    const book = bookOf({ [START]: [row('h2e2', { score: 30, countWin: 5, enable: true, remark: '中炮' }), row('b0c2', { enable: false })] });
    const moves = await new LocalLibraryService('a.obk', book.query).queryAll(START);
    expect(moves.map((m) => [m.notation, m.score, m.countWin, m.countDraw, m.enable, m.remark, m.sortNum, m.fen, m.mirrored]))
      .toEqual([['h2e2', 30, 5, 0, 1, '中炮', 1, START, undefined], ['b0c2', 0, 0, 0, 0, '', 2, START, undefined]]);
    expect(book.query).toHaveBeenCalledWith('a.obk', bookKey(START));
  });

  it('finds a position by its colour-flipped form and flips the moves back, marked mirrored', async () => {
    const book = bookOf({ [flipFen(AFTER_H2E2)]: [row('h2e2', { score: 12 })] });
    const moves = await new LocalLibraryService('a.obk', book.query).queryAll(AFTER_H2E2);
    expect(moves.map((m) => [m.notation, m.score, m.mirrored])).toEqual([['h7e7', 12, true]]);
    expect(book.asked).toEqual([bookKey(AFTER_H2E2), bookKey(flipFen(AFTER_H2E2))]);
  });

  it.each([
    ['nowhere in the book', START, 2],
    ['its own mirror image (no side to move)', '9/9/9/9/9/9/9/9/9/9', 1],
  ])('gives no moves for a position %s', async (_, fen, asks) => {
    const book = bookOf({});
    expect(await new LocalLibraryService('a.obk', book.query).queryAll(fen)).toEqual([]);
    expect(book.asked).toHaveLength(asks);
  });

  it.each([
    ['with its message', new Error('打开数据库失败: locked'), '查询着法时发生错误: 打开数据库失败: locked'],
    ['without a message', new Error(''), '查询着法时发生错误: 未知错误'],
  ])('reports a failing query %s', async (_, error, message) => {
    const service = new LocalLibraryService('a.obk', async () => Promise.reject(error));
    await expect(service.queryAll(START)).rejects.toThrow(message);
  });
});

describe('cloud answers', () => {
  it.each(['unknown', 'invalid board', 'checkmate', 'nobestmove', ''])('gives no moves for the answer "%s"', (answer) => {
    expect(parseCloudAnswer(answer, START)).toEqual([]);
  });
});

describe('book panel', () => {
  const book = (moves: Record<string, unknown>[] | Error): PanelBook & { queryAll: ReturnType<typeof vi.fn> } => ({
    queryAll: vi.fn(async () => {
      if (moves instanceof Error) throw moves;
      return moves as never;
    }),
  });
  const panel = (local: PanelBook | null, cloud: PanelBook | null, warn = vi.fn()) =>
    createBookPanel({ local: () => local, cloud: () => cloud, cloudTimeout: () => 3000, warn });

  it('shows local moves and the cloud moves the local book lacks, best score first', async () => {
    const local = book([{ notation: 'h2e2', score: 10 }]);
    const cloud = book([{ notation: 'h2e2', score: 50 }, { notation: 'b0c2', score: 40 }]);
    const moves = await panel(local, cloud).movesFor(START, false);
    expect(moves.map((m) => [m.notation, m.source])).toEqual([['b0c2', 'cloud'], ['h2e2', 'local']]);
    expect(cloud.queryAll).toHaveBeenCalledWith(START, { timeout: 3000 });
  });

  it('remembers cloud answers per position until cleared', async () => {
    const cloud = book([{ notation: 'b0c2', score: 40 }]);
    const shown = panel(null, cloud);
    await shown.movesFor(START, false);
    await shown.movesFor(START, false);
    expect(cloud.queryAll).toHaveBeenCalledTimes(1);
    shown.clearCloudMemory();
    await shown.movesFor(START, false);
    expect(cloud.queryAll).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['local', '本地库查询失败:', 'b0c2'],
    ['cloud', '云库查询失败:', 'h2e2'],
  ])('logs a failing %s book and still shows the other\'s moves', async (which, text, left) => {
    const warn = vi.fn();
    const failing = book(new Error('down'));
    const local = which === 'local' ? failing : book([{ notation: 'h2e2', score: 1 }]);
    const cloud = which === 'cloud' ? failing : book([{ notation: 'b0c2', score: 1 }]);
    expect((await panel(local, cloud, warn).movesFor(START, false)).map((m) => m.notation)).toEqual([left]);
    expect(warn).toHaveBeenCalledWith(text, new Error('down'));
  });

  it('asks no book in a Jieqi game', async () => {
    const local = book([{ notation: 'h2e2' }]);
    const cloud = book([{ notation: 'h2e2' }]);
    expect(await panel(local, cloud).movesFor(START, true)).toEqual([]);
    expect([local.queryAll, cloud.queryAll].map((f) => f.mock.calls.length)).toEqual([0, 0]);
  });

  it.each([
    [1, -500, true],
    [0, -99, true],
    [0, -100, false],
  ])('a click on a move with enable %i and score %i plays it: %s', (enable, score, playable) => {
    expect(isPlayableBookMove({ enable, score } as never)).toBe(playable);
  });
});

describe('book score descriptions', () => {
  it.each([
    [70345, '最高分'],
    [32767, '手工精修招法。'],
    [1008, '对打测试自动延伸的招法。'],
    [1, '手工补和棋延伸。'],
    [5, '未定义的 vscore 值'],
  ])('describes %i', (score, text) => {
    expect(bookScoreDescription(score)).toBe(text);
  });
  it('describes 2137 as possibly under-extended', () => {
    expect(bookScoreDescription(2137)).toMatch(/^若非当前局面的最高分/);
  });
});
