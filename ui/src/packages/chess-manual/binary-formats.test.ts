import { describe, expect, it } from 'vitest';
import { JIEQI_START_FEN, XIANGQI_START_FEN } from '../chess-shared';
import { CHE_TWO_MOVES, GBK, mxqFile, scrambleXqf, xqfV10 } from './binary-fixtures';
import { readManual, writeManual } from './formats';
import { commentsOf, movesOf, record } from './test-records';
import { encodeGbk } from './gbk';

const KNIGHTS = ['h0g2', 'h9g7', 'g2h0', 'g7h9'];
const shuffle = (plies: number) => Array.from({ length: plies }, (_, i) => KNIGHTS[i % 4]);
const SET_UP_FEN = '3k5/9/9/9/9/9/9/9/R8/4K4 w - - 0 1';
const jieqiGame = () => record(JIEQI_START_FEN, ['b2e2C', 'h7e7c']);

describe('CHE', () => {
  it('reads a file made byte by byte and writes the same bytes', async () => {
    const doc = await readManual('che', CHE_TWO_MOVES);
    expect([movesOf(doc), doc.metadata.MoveCount, doc.metadata.Round]).toEqual([['h2e2', 'h9g7'], '2', '1']);
    expect(writeManual('che', record(XIANGQI_START_FEN, ['h2e2', 'h9g7']))).toEqual(CHE_TWO_MOVES);
  });

  it.each([
    [0, null],
    [255, null],
    [256, 'CHE 格式总步数为单字节，最多支持 255 步'],
    [300, 'CHE 格式总步数为单字节，最多支持 255 步'],
  ])('%i moves: %s', async (plies, error) => {
    const doc = record(XIANGQI_START_FEN, shuffle(plies));
    if (error) expect(() => writeManual('che', doc)).toThrow(error);
    else {
      const bytes = writeManual('che', doc) as Uint8Array;
      expect(bytes.length).toBe(plies ? 2 + plies * 10 : 2);
      expect(movesOf(await readManual('che', bytes))).toEqual(shuffle(plies));
    }
  });

  it('names a move whose from square is empty', () => {
    const doc = record(XIANGQI_START_FEN, ['h2e2']);
    const node = Object.values(doc.moveTree.nodes).find((n) => n.notation)!;
    node.notation = 'e5e6';
    expect(() => writeManual('che', doc)).toThrow('着法 e5e6 起点无棋子');
  });
});

describe('MXQ', () => {
  it('reads GBK texts and the moves of a file made byte by byte', async () => {
    const bytes = mxqFile([GBK.北京, '2026-12-31', [...GBK.甲, 45, ...GBK.甲], '', '', '', '', '', '', '', '', '', '7H4H', '7A6C', 'Ends']);
    const doc = await readManual('mxq', bytes);
    expect(doc.metadata).toMatchObject({ Site: '北京', Date: '2026-12-31', Event: '甲-甲', MoveCount: '2' });
    expect(movesOf(doc)).toEqual(['h2e2', 'h9g7']);
  });

  it('writes the site in GBK and the players as the event, and reads back at most 99 of 120 moves', async () => {
    const doc = record(XIANGQI_START_FEN, shuffle(120), { Site: '北京', WhitePlayer: '甲', BlackPlayer: '乙' });
    const bytes = writeManual('mxq', doc) as Uint8Array;
    expect([...bytes.subarray(0, 5)]).toEqual([4, ...GBK.北京]);
    const back = await readManual('mxq', bytes);
    expect([back.metadata.Site, back.metadata.Event, movesOf(back)]).toEqual(['北京', '甲-乙', shuffle(99)]);
  });

  it('writes a character without a GBK code as a question mark', () => {
    expect([...encodeGbk('甲😀a')]).toEqual([...GBK.甲, 63, 97]);
  });
});

describe('XQF', () => {
  it('reads a version 10 file made byte by byte', async () => {
    const doc = await readManual('xqf', xqfV10());
    expect([doc.fen, movesOf(doc), commentsOf(doc)]).toEqual([XIANGQI_START_FEN, ['h2e2', 'h9g7'], ['中炮', '']]);
    expect(doc.metadata).toMatchObject({ Title: '甲', Event: '甲', Result: '红先胜', MoveCount: '2' });
  });

  it('writes version 10 and reads back the same moves, comments and texts', async () => {
    const doc = record(XIANGQI_START_FEN, ['h2e2', 'h9g7', 'h0g2'], { Title: '对局', WhitePlayer: '甲', BlackPlayer: '乙', Date: '2026', Result: '0-1' }, { 0: '中炮', 2: '马' });
    const bytes = writeManual('xqf', doc) as Uint8Array;
    expect([...bytes.subarray(16, 48)]).toEqual([0, 10, 20, 30, 40, 50, 60, 70, 80, 12, 72, 3, 23, 43, 63, 83, 9, 19, 29, 39, 49, 59, 69, 79, 89, 17, 77, 6, 26, 46, 66, 86]);
    const back = await readManual('xqf', bytes);
    expect([movesOf(back), commentsOf(back)]).toEqual([movesOf(doc), commentsOf(doc)]);
    expect(back.metadata).toMatchObject({ Title: '对局', WhitePlayer: '甲', BlackPlayer: '乙', Date: '2026', Result: '红先负' });
  });

  it('cuts a long text to its own field', async () => {
    const bytes = writeManual('xqf', record(XIANGQI_START_FEN, [], { Date: '2026-12-31 23:59:59 星期四', Site: '北京' })) as Uint8Array;
    const back = await readManual('xqf', bytes);
    expect([back.metadata.Date, back.metadata.Site]).toEqual(['2026-12-31 23:5', '北京']);
  });

  it.each([
    [11, { mask: 0xff, or: [0, 0, 0, 0], sum: 7, xy: 3, from: 5, to: 9 }],
    [12, { mask: 0xa5, or: [1, 2, 3, 4], sum: 200, xy: 77, from: 13, to: 250 }],
    [18, { mask: 0x5f, or: [0x10, 0x20, 0x40, 0x80], sum: 31, xy: 199, from: 2, to: 101 }],
  ])('unscrambles version %i', async (version, key) => {
    const setUp = record(SET_UP_FEN, ['a1a2', 'd9d8'], { Title: '残局' }, { 0: '中炮' });
    for (const v10 of [xqfV10(), writeManual('xqf', setUp) as Uint8Array]) {
      const plain = await readManual('xqf', v10);
      const scrambled = await readManual('xqf', scrambleXqf(v10, version, key));
      expect([scrambled.fen, movesOf(scrambled), commentsOf(scrambled)]).toEqual([plain.fen, movesOf(plain), commentsOf(plain)]);
    }
  });

  it('keeps a set-up start with its own piece codes and type 2', async () => {
    const doc = record(SET_UP_FEN, ['a1a2']);
    const bytes = writeManual('xqf', doc) as Uint8Array;
    expect(bytes[64]).toBe(2);
    const back = await readManual('xqf', bytes);
    expect([back.fen, movesOf(back)]).toEqual([SET_UP_FEN, ['a1a2']]);
  });

  it.each([
    ['a wrong mark', Uint8Array.from([0x58, 0x52, ...Array(1100).fill(0)]), 'Invalid XQF header'],
    ['a short header', Uint8Array.from([0x58, 0x51, 10]), 'Invalid XQF header'],
    ['a string', 'XQ', '请传递Uint8Array数据'],
  ])('refuses %s', async (_, data, text) => {
    await expect(readManual('xqf', data)).rejects.toThrow(text);
  });
});

describe('records the formats cannot hold', () => {
  it.each([
    ['pgn', jieqiGame, null],
    ['pfc', jieqiGame, null],
    ['che', jieqiGame, '不支持的棋谱格式'],
    ['mxq', jieqiGame, '不支持的棋谱格式'],
    ['xqf', jieqiGame, '不支持的棋谱格式'],
    ['dhtmlxq', jieqiGame, '不支持的棋谱格式'],
    ['xqf', () => record(SET_UP_FEN, ['a1a2']), null],
    ['che', () => record(SET_UP_FEN, ['a1a2']), '不支持的棋谱格式'],
    ['mxq', () => record(SET_UP_FEN, ['a1a2']), '不支持的棋谱格式'],
  ])('%s: %s', async (kind, make, error) => {
    const doc = make();
    if (error) expect(() => writeManual(kind, doc)).toThrow(error);
    else {
      const back = await readManual(kind, writeManual(kind, doc));
      expect([back.fen, movesOf(back)]).toEqual([doc.fen, movesOf(doc)]);
    }
  });
});
