// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import { Game, recordFromGame, type RecordDocument } from '../packages/chess-game';
import { JIEQI_START_FEN, XIANGQI_START_FEN } from '../packages/chess-shared';
import { drawCover, INVALID_POSITION } from './record-cover';
import { resultAfterChoice } from './record-fields';
import { coverFen, pageOf, recordRow } from './record-rows';

const withMetadata = (metadata: Record<string, string>, name = ''): RecordDocument =>
  ({ ...recordFromGame(new Game(JIEQI_START_FEN, { variant: 'jieqi' }), { metadata }), name });

describe('record list rows', () => {
  it('shows each column from its field and "--" where a record has none', () => {
    const full = withMetadata({
      Title: '标题', Opening: '中炮', WhitePlayer: '甲', BlackPlayer: '乙', Result: '红先胜', MoveCount: '42', EventRound: '3', Source: '网络',
    }, '名称');
    expect(recordRow(full)).toEqual({
      id: full.manualId, name: '名称', opening: '中炮', red: '甲', black: '乙', result: '红胜', moves: '42', round: '3', source: '网络',
    });
    const bare = withMetadata({ Mode: 'bridge', WhitePlayer: '  ' });
    expect(recordRow(bare)).toEqual({
      id: bare.manualId, name: '--', opening: '--', red: '--', black: '--', result: '--', moves: '--', round: '--', source: '--',
    });
    expect(recordRow(withMetadata({ Title: '只有标题' })).name).toBe('只有标题');
  });

  it.each([
    ['红先胜', '红胜'], ['2', '红胜'], ['红先负', '黑胜'], ['0', '黑胜'], ['红先和', '和棋'], ['1', '和棋'],
    ['1-0', '红胜'], ['*', '未知'], ['中断', '未知'],
  ])('shows the result %s as %s', (result, shown) => {
    expect(recordRow(withMetadata({ Result: result })).result).toBe(shown);
  });

  it('draws the cover from the start position, else the FEN tag, else the usual start', () => {
    const record = withMetadata({ FEN: XIANGQI_START_FEN });
    expect(coverFen(record)).toBe(JIEQI_START_FEN);
    expect(coverFen({ ...record, fen: '', moveTree: { ...record.moveTree, initialFen: '' } })).toBe(XIANGQI_START_FEN);
    expect(coverFen({ ...record, fen: '', moveTree: { ...record.moveTree, initialFen: '' }, metadata: {} })).toBe(JIEQI_START_FEN);
  });

  it('pages ten records at a time', () => {
    const items = Array.from({ length: 23 }, (_, i) => i);
    expect([1, 2, 3].map((page) => pageOf(items, page).length)).toEqual([10, 10, 3]);
    expect(pageOf(items, 3)[0]).toBe(20);
  });

  it.each([
    ['keeps a stored form that says the chosen result', '1-0', 'red', '1-0'],
    ['writes a changed result as records do', '红先胜', 'draw', '红先和'],
    ['writes an unknown result as none', '红先负', 'unknown', ''],
    ['writes a first result', undefined, 'black', '红先负'],
  ] as const)('%s', (_, stored, chosen, written) => {
    expect(resultAfterChoice(stored, chosen)).toBe(written);
  });
});

describe('record covers', () => {
  // A canvas that records what is written on it.
  function canvasMaker(withContext = true) {
    const texts: string[] = [];
    const sizes: number[][] = [];
    const g = new Proxy({}, {
      get: (_, key) => (key === 'fillText' ? (text: string) => texts.push(text) : () => undefined),
      set: () => true,
    }) as CanvasRenderingContext2D;
    const make = (width: number, height: number) => {
      sizes.push([width, height]);
      return { getContext: () => (withContext ? g : null), toDataURL: () => 'data:image/jpeg;base64,AA' } as unknown as HTMLCanvasElement;
    };
    return { make, texts, sizes };
  }

  it.each([
    ['a readable position', XIANGQI_START_FEN, []],
    ['a position that cannot be read', 'not a fen', [INVALID_POSITION]],
  ])('draws %s on a 500 × 550 canvas', async (_, fen, texts) => {
    vi.stubGlobal('fetch', () => Promise.reject(new Error('offline')));
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const canvas = canvasMaker();
    expect(await drawCover(fen, canvas.make)).toBe('data:image/jpeg;base64,AA');
    expect(canvas.sizes).toEqual([[500, 550]]);
    expect(canvas.texts).toEqual(texts);
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it('fails when the canvas cannot be drawn on', async () => {
    await expect(drawCover(XIANGQI_START_FEN, canvasMaker(false).make)).rejects.toThrow();
  });
});
