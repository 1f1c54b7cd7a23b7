// Move notation on positions of the game model; beside it because the round trip plays games.
import { describe, expect, it } from 'vitest';
import { fromChinese, fromWxf, JIEQI_START_FEN, readMove, toChinese, toWxf, XIANGQI_START_FEN } from '../chess-shared';
import { Game } from './game';
import { positionFromFen } from './position';

const board = (fen: string) => positionFromFen(fen).board;

describe('Chinese notation', () => {
  it.each([
    ['red cannon from the start', XIANGQI_START_FEN, 'h2e2', '炮二平五'],
    ['black cannon from the start', XIANGQI_START_FEN, 'b7e7', '炮2平5'],
    ['a knight names its target file', XIANGQI_START_FEN, 'b0c2', '马八进七'],
    ['a black knight', XIANGQI_START_FEN, 'h9g7', '马8进7'],
    ['a bishop', XIANGQI_START_FEN, 'c0e2', '相七进五'],
    ['an advisor', XIANGQI_START_FEN, 'f9e8', '士6进5'],
    ['a rook moving back', '3k5/9/9/9/4R4/9/9/9/9/4K4 w - - 0 1', 'e5e1', '车五退四'],
    ['the front of two red rooks', '3k5/9/9/9/4R4/9/9/4R4/9/5K3 w - - 0 1', 'e5e7', '前车进二'],
    ['the back of two red rooks', '3k5/9/9/9/4R4/9/9/4R4/9/5K3 w - - 0 1', 'e2d2', '后车平六'],
    ['the middle of three black pawns', '3k5/9/9/9/9/4p4/4p4/4p4/9/5K3 b - - 0 1', 'e3d3', '中卒平4'],
    ['the second of four red pawns', '3k5/4P4/4P4/4P4/4P4/9/9/9/9/5K3 w - - 0 1', 'e7d7', '二兵平六'],
    ['a hidden knight revealed as a knight', JIEQI_START_FEN, 'b0c2N', '暗八进七马'],
    ['a hidden rook revealed as a cannon', JIEQI_START_FEN, 'a0a1C', '暗九进一炮'],
    ['a hidden cannon, alone of its role on the file', JIEQI_START_FEN, 'b2b3R', '暗八进一车'],
    ['a move from an empty cell stays ICCS', XIANGQI_START_FEN, 'e4e5', 'e4e5'],
  ])('%s: %s %s is %s', (_, fen, move, text) => {
    expect(toChinese(board(fen), move)).toBe(text);
  });

  it.each([
    ['traditional characters', '炮二平五', 'h2e2'],
    ['the variant 砲', '砲二平五', 'h2e2'],
    ['formal numerals', '馬貳進叁'.replace('叁', '參'), 'h0g2'],
    ['a black-only character with red to move', '象3进5', 'c9e7'],
  ])('reads %s', (_, text, move) => {
    expect(fromChinese(board(XIANGQI_START_FEN), text, 'w')).toBe(move);
  });

  it('tries the other side when the side to move has no such piece', () => {
    expect(fromChinese(board('3k5/9/1c7/9/9/9/9/9/9/4K4 w - - 0 1'), '炮2平5', 'w')).toBe('b7e7');
  });

  it('takes the side from digits when nothing else tells it', () => {
    expect(fromChinese(board(XIANGQI_START_FEN), '馬８進７')).toBe('h9g7');
  });

  it('reads a hidden move with its revealed identity', () => {
    expect(readMove(board(JIEQI_START_FEN), '暗八进七马', 'chinese', 'w')).toBe('b0c2N');
  });

  it.each(['炮二平', '炮十平五', '飞二平五', '车五进一'])('refuses %s', (text) => {
    expect(() => fromChinese(board(XIANGQI_START_FEN), text, 'w')).toThrow(`无法解析的中文着法: ${text}`);
  });

  it('refuses notations it does not read', () => {
    expect(() => readMove(board(XIANGQI_START_FEN), 'Bc1-e3', 'san' as never)).toThrow('暂不支持此着法格式翻译');
  });
});

describe('WXF and number notation', () => {
  it.each([
    ['a cannon from the start', XIANGQI_START_FEN, 'h2e2', 'C2.5'],
    ['a black knight', XIANGQI_START_FEN, 'h9g7', 'N8+7'],
    ['a rook forward', '3k5/9/9/9/4R4/9/9/9/9/5K3 w - - 0 1', 'e5e8', 'R5+3'],
    ['the front of two rooks', '3k5/9/9/9/4R4/9/9/4R4/9/5K3 w - - 0 1', 'e5e7', 'R++2'],
    ['the back of three pawns', '3k5/9/4P4/4P4/4P4/9/9/9/9/5K3 w - - 0 1', 'e5d5', 'P-.6'],
    ['the second of four pawns, four being more than three', '3k5/4P4/4P4/4P4/4P4/9/9/9/9/5K3 w - - 0 1', 'e7d7', 'Pb.6'],
    ['the third of five pawns', '3k5/4P4/4P4/4P4/4P4/4P4/9/9/9/5K3 w - - 0 1', 'e6d6', 'Pc.6'],
  ])('%s: %s is %s', (_, fen, move, text) => {
    expect(toWxf(board(fen), move)).toBe(text);
  });

  it.each([
    ['2 in the number notation', '62.5', 'h2e2'],
    ['a knight', '48+7', 'b0c2'],
    ['the front rook', '5++2', 'e5e7'],
  ])('reads %s', (_, text, move) => {
    const fen = text === '5++2' ? '3k5/9/9/9/4R4/9/9/4R4/9/5K3 w - - 0 1' : XIANGQI_START_FEN;
    expect(readMove(board(fen), text, 'number')).toBe(move);
  });
});

describe('round trip', () => {
  it('every legal move of random xiangqi positions reads back from its Chinese text', () => {
    let seed = 11;
    const random = () => ((seed = (seed * 48271) % 2147483647) / 2147483647);
    const failures: string[] = [];
    let checked = 0;
    for (let g = 0; g < 12; g++) {
      const game = new Game(XIANGQI_START_FEN);
      for (let ply = 0; ply < 70; ply++) {
        const moves = game.legalMoveTexts();
        if (!moves.length) break;
        const { board: cells, side } = game.position;
        for (const move of moves) {
          checked++;
          const text = toChinese(cells, move);
          let back = '';
          try {
            back = fromChinese(cells, text, side);
          } catch {
            back = 'unreadable';
          }
          if (back !== move) failures.push(`${move} ${text} ${back}`);
        }
        game.play(moves[Math.floor(random() * moves.length)]);
      }
    }
    expect(checked).toBeGreaterThan(10000);
    expect(failures.slice(0, 5)).toEqual([]);
  });

  it('every legal move of random xiangqi positions reads back from its WXF text', () => {
    let seed = 5;
    const random = () => ((seed = (seed * 48271) % 2147483647) / 2147483647);
    const failures: string[] = [];
    let checked = 0;
    for (let g = 0; g < 4; g++) {
      const game = new Game(XIANGQI_START_FEN);
      for (let ply = 0; ply < 50; ply++) {
        const moves = game.legalMoveTexts();
        if (!moves.length) break;
        const { board: cells, side } = game.position;
        for (const move of moves) {
          checked++;
          const text = toWxf(cells, move);
          const back = fromWxf(cells, text, side);
          if (back !== move) failures.push(`${move} ${text} ${back}`);
        }
        game.play(moves[Math.floor(random() * moves.length)]);
      }
    }
    expect(checked).toBeGreaterThan(5000);
    expect(failures.slice(0, 5)).toEqual([]);
  });
});
