import { describe, expect, it, vi } from 'vitest';
import { httpDouble } from '../../tests/doubles/http';
import { createChessDb } from './chessdb';

const BOARD = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w';

describe('cloud database', () => {
  it.each([
    ['queryAll', (db: ReturnType<typeof createChessDb>) => db.queryAll(BOARD, 'h2e2'),
      { action: 'queryall', board: BOARD, ban: 'h2e2', showall: 1, egtbmetric: 'dtm', learn: 1 }],
    ['queryBest', (db: ReturnType<typeof createChessDb>) => db.queryBest(BOARD),
      { action: 'querybest', board: BOARD, ban: '', egtbmetric: 'dtm', learn: 1 }],
    ['queryRule', (db: ReturnType<typeof createChessDb>) => db.queryRule(BOARD, 'h2e2|h9g7', 2),
      { action: 'queryrule', board: BOARD, movelist: 'h2e2|h9g7', reptimes: 2 }],
  ])('%s asks with its query and answers the text without NULs', async (_, ask, params) => {
    const net = httpDouble({ 'GET /chessdb.php': () => ({ data: 'move:h2e2,score:1\0' }) });
    expect(await ask(createChessDb('https://db.test', net.adapter))).toBe('move:h2e2,score:1');
    expect(net.seen[0].params).toEqual(params);
    expect(net.seen[0].timeout).toBe(5000);
  });

  it('asks the language model by POST', async () => {
    const net = httpDouble({ 'POST /llm.php': () => ({ data: '\0中炮\0' }) });
    expect(await createChessDb('https://db.test', net.adapter).languageModel(BOARD)).toBe('中炮');
    expect(net.seen[0].params).toEqual({ lang: 0, action: 'ccllm', board: BOARD, egtbmetric: 'dtm' });
  });

  it('gives up on an answer later than 5 s', async () => {
    vi.useFakeTimers();
    const net = httpDouble({ 'GET /chessdb.php': () => ({ data: 'late', delayMs: 8000 }) });
    const answer = createChessDb('https://db.test', net.adapter).queryScore(BOARD);
    const failure = expect(answer).rejects.toThrow('timeout of 5000ms exceeded');
    await vi.advanceTimersByTimeAsync(5000);
    await failure;
    vi.useRealTimers();
  });
});
