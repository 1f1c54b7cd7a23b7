import { describe, expect, it } from 'vitest';
import type { RecordDocument } from '../chess-game';
import { JIEQI_START_FEN, XIANGQI_START_FEN } from '../chess-shared';
import { readManual, writeManual } from './formats';
import { commentsOf, movesOf, record } from './test-records';
import { classifyOpening } from './opening';
import { outcomeOf } from './result';

const roundTrip = async (kind: string, doc: RecordDocument) => readManual(kind, writeManual(kind, doc));

// A Jieqi game with reveals on both sides and a hidden piece taken.
function jieqiGame(): RecordDocument {
  return record(JIEQI_START_FEN, ['b2e2C', 'h7e7c', 'e2e6p', 'e7e3P', 'h0g2N', 'e3e4', 'e6e8'], { Title: '揭棋' });
}

describe('the format factory', () => {
  it.each([
    [undefined, '棋谱格式不能为空'],
    ['', '棋谱格式不能为空'],
    ['fen', '不支持的棋谱格式'],
    ['json', '不支持的棋谱格式'],
    ['toString', '不支持的棋谱格式'],
  ])('refuses the kind %j with %s', async (kind, text) => {
    await expect(readManual(kind, '')).rejects.toThrow(text);
    expect(() => writeManual(kind, record(XIANGQI_START_FEN, []))).toThrow(text);
  });
});

describe('PGN', () => {
  it('reads the main line with its comments in every notation', async () => {
    const text = [
      '[Title "测试"]',
      '[Red "甲"]',
      '',
      '1. 炮二平五 {中炮} 马8进7 (1... 炮8平5 {顺炮} (1... 卒3进1)) 2. h0g2 $1 ; 跳马',
      '2... R9.8 3. 兵七进一 1-0',
    ].join('\n');
    const doc = await readManual('pgn', text);
    expect(movesOf(doc)).toEqual(['h2e2', 'h9g7', 'h0g2', 'i9h9', 'c3c4']);
    expect(commentsOf(doc)).toEqual(['中炮', '', '跳马', '', '']);
    expect(doc.metadata).toMatchObject({ Title: '测试', Red: '甲', WhitePlayer: '甲', Result: '1-0', MoveCount: '2' });
  });

  it.each(['fen', 'FEN', 'Fen'])('starts from the position of a %s tag', async (tag) => {
    const fen = '4k4/9/9/9/9/9/9/9/R8/3K5 b - - 0 1';
    const doc = await readManual('pgn', `[${tag} "${fen}"]\n1. 将5平6`);
    expect([doc.fen, movesOf(doc)]).toEqual([fen, ['e9f9']]);
  });

  it('escapes quotes and backslashes in tag values and writes FEN once', async () => {
    const title = '他说 "好棋" \\ 再见';
    const doc = record(XIANGQI_START_FEN, ['h2e2'], { Title: title, fen: 'stale' });
    const text = writeManual('pgn', doc) as string;
    expect(text.match(/^\[fen/gim)).toHaveLength(1);
    const back = await readManual('pgn', text);
    expect(back.metadata.Title).toBe(title);
  });

  it.each(['红先胜', '1-0', '1/0', '红先负', '0-1', '0/1', '红先和', '1/2-1/2', '1/2/1/2', '1/2', '*', '2', '0', '1'])(
    'keeps the result %s through a round trip',
    async (result) => {
      const back = await roundTrip('pgn', record(XIANGQI_START_FEN, ['h2e2'], { Result: result }));
      expect(outcomeOf(back.metadata.Result)).toBe(outcomeOf(result));
    },
  );

  it('reads a result token in any form', async () => {
    const doc = await readManual('pgn', '1. 炮二平五 红先胜');
    expect([movesOf(doc), doc.metadata.Result]).toEqual([['h2e2'], '红先胜']);
  });

  it('keeps a Jieqi game with every reveal', async () => {
    const back = await roundTrip('pgn', jieqiGame());
    expect([back.fen, movesOf(back)]).toEqual([JIEQI_START_FEN, movesOf(jieqiGame())]);
  });

  it('fills an empty Ecco of a standard start before writing', () => {
    expect(writeManual('pgn', record(XIANGQI_START_FEN, ['h2e2', 'h9g7']))).toContain('[Ecco "C00"]');
    expect(writeManual('pgn', record('4k4/9/9/9/9/9/9/9/R8/3K5 w - - 0 1', ['a1a2']))).not.toContain('Ecco');
  });

  it.each([
    [42, '请传递PGN棋谱字符串'],
    ['1. 炮九平一', '无法解析的中文着法: 炮九平一'],
    ['1. h2h8', '非法 ICCS 着法: h2h8'],
  ])('refuses %j with %s', async (data, text) => {
    await expect(readManual('pgn', data as string)).rejects.toThrow(text);
  });
});

describe('DhtmlXQ', () => {
  it('starts from binit without a fen, black moving first, with comments and the result as read', async () => {
    // Red king e0 (x 4, y 9), black king d9 (3, 0), a black rook on a9 (0, 0); other pieces off.
    const slots = Array(32).fill('99');
    slots[4] = '49';
    slots[20] = '30';
    slots[16] = '00';
    const text = `[DhtmlXQ][DhtmlXQ_binit]${slots.join('')}[/DhtmlXQ_binit][DhtmlXQ_movelist]0001[/DhtmlXQ_movelist]` +
      '[DhtmlXQ_comment_1]出车||下一行[/DhtmlXQ_comment_1][DhtmlXQ_result]0:1[/DhtmlXQ_result][DhtmlXQ_red]甲[/DhtmlXQ_red][/DhtmlXQ]';
    const doc = await readManual('dhtmlxq', text);
    expect(doc.fen).toBe('r2k5/9/9/9/9/9/9/9/9/4K4 b - - 0 1');
    expect([movesOf(doc), commentsOf(doc)]).toEqual([['a9a8'], ['出车\n下一行']]);
    expect(doc.metadata).toMatchObject({ Result: '0:1', WhitePlayer: '甲' });
  });

  it('writes and reads back a game with its result, comments and start', async () => {
    const doc = record(XIANGQI_START_FEN, ['h2e2', 'h9g7', 'h0g2'], { Result: '红先胜', Title: '对局' }, { 1: '屏风马\n好' });
    const text = writeManual('dhtmlxq', doc) as string;
    expect(text).toContain('[DhtmlXQ_result]1:0[/DhtmlXQ_result]');
    const back = await readManual('dhtmlxq', text);
    expect([movesOf(back), commentsOf(back), back.metadata.Title]).toEqual([movesOf(doc), commentsOf(doc), '对局']);
  });

  it('reads the binit written for the standard start as the standard start', async () => {
    const text = writeManual('dhtmlxq', record(XIANGQI_START_FEN, [])) as string;
    const binit = /\[DhtmlXQ_binit\](\d+)\[/.exec(text)![1];
    const back = await readManual('dhtmlxq', `[DhtmlXQ][DhtmlXQ_binit]${binit}[/DhtmlXQ_binit][/DhtmlXQ]`);
    expect(back.fen).toBe(XIANGQI_START_FEN);
  });

  it.each([
    ['no DhtmlXQ tag', '[Event "x"]', '无效的东萍文字格式'],
    ['a square off the board', '[DhtmlXQ][DhtmlXQ_movelist]7a72[/DhtmlXQ_movelist][/DhtmlXQ]', '无效的东萍文字格式'],
  ])('refuses %s', async (_, text, error) => {
    await expect(readManual('dhtmlxq', text)).rejects.toThrow(error);
  });

  it('reads a move tag whose name holds pattern characters as it stands', async () => {
    const doc = await readManual('dhtmlxq', '[DhtmlXQ][DhtmlXQ_move_(*[+]7747[/DhtmlXQ_move_(*[+][DhtmlXQ_move_(]1242[/DhtmlXQ]');
    expect(movesOf(doc)).toEqual(['h2e2']);
  });
});

describe('PFC', () => {
  it('reads moves nested one in another depth first, and flat moves as written', async () => {
    const nested = '<?xml version="1.0"?><n m="' + XIANGQI_START_FEN + '" win="1/0" c="内容"><n m="h2e2" c="中炮"><n m="h9g7"><n m="h0g2"/></n></n></n>';
    const doc = await readManual('pfc', nested);
    expect([movesOf(doc), commentsOf(doc)]).toEqual([['h2e2', 'h9g7', 'h0g2'], ['中炮', '', '']]);
    expect(doc.metadata).toMatchObject({ Result: '1/0', Content: '内容' });
    const flat = await roundTrip('pfc', doc);
    expect([movesOf(flat), commentsOf(flat), flat.metadata.Content]).toEqual([movesOf(doc), commentsOf(doc), '内容']);
  });

  it('keeps & < > " and \' in values', async () => {
    const tricky = `A&B <c> "d" 'e'`;
    const doc = record(XIANGQI_START_FEN, ['h2e2'], { Content: tricky }, { 0: tricky });
    const back = await roundTrip('pfc', doc);
    expect([back.metadata.Content, commentsOf(back)]).toEqual([tricky, [tricky]]);
  });

  it('keeps a Jieqi game with every reveal', async () => {
    const back = await roundTrip('pfc', jieqiGame());
    expect([back.fen, movesOf(back)]).toEqual([JIEQI_START_FEN, movesOf(jieqiGame())]);
  });

  it('writes the date or the time of writing', () => {
    const doc = record(XIANGQI_START_FEN, []);
    expect(writeManual('pfc', doc)).toMatch(/create-time="\d{4}-\d\d-\d\d \d\d:\d\d:\d\d"/);
  });
});

describe('Jieqi records in formats without hidden pieces', () => {
  it.each(['dhtmlxq'])('%s refuses the game', (kind) => {
    expect(() => writeManual(kind, jieqiGame())).toThrow('不支持的棋谱格式');
  });
});

describe('opening classification', () => {
  it.each([
    ['h2e2h9g7h0g2b9c7', 'C00', '中炮对屏风马', '红进右马'],
    ['b2e2b9c7', 'C00', '中炮对屏风马', ''],
    ['h2e2h7e7', 'D00', '顺炮局', ''],
    ['h2e2a6a5', 'B00', '中炮局', ''],
    ['g3g4', 'E00', '仙人指路', ''],
    ['i3i4', 'A00', '', ''],
    ['', 'A00', '', ''],
  ])('%s is %s', (moves, Ecco, Opening, Variation) => {
    expect(classifyOpening(moves)).toEqual({ Ecco, Opening, Variation });
  });
});
