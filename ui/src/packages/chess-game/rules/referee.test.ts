import { describe, expect, it, vi } from 'vitest';
import { Game } from '../game';
import { GameTable, probeMove, queryForbiddenMoves, warningText } from './referee';
import { ALLOWED, type RuleName } from './types';

const board = (...ranks: string[]) => `${ranks.join('/')} w - - 0 1`;
const CHECKS_FEN = board('4k4', '9', 'R8', '9', '9', '9', '9', '9', '9', '3K5');
const CHECKS = ['a7a9', 'e9e8', 'a9a8', 'e8e9', 'a8a9', 'e9e8', 'a9a8', 'e8e9', 'a8a9'];
const FACING = board('4k4', '9', '9', '9', '9', '4R4', '9', '9', '9', '4K4');
const MATE = board('4k4', 'R8', '9', '9', '9', '9', '9', '9', '9', '3K4R');
const quiet = { info() {}, warn() {}, error() {} };

const gameAfter = (fen: string, moves: string[]) => {
  const game = new Game(fen);
  for (const move of moves) game.play(move);
  return game;
};

describe('probeMove', () => {
  it('rules on a move and leaves the game as it was', () => {
    const game = gameAfter(CHECKS_FEN, CHECKS.slice(0, 8));
    const nodes = game.nodes.size;
    const current = game.current;
    expect(probeMove(game, 'a8a9', 'chinese')).toMatchObject({ gameOver: true, winner: 'b', code: 'PERPETUAL_CHECK' });
    expect([game.nodes.size, game.current, game.node().children]).toEqual([nodes, current, []]);
  });

  it('keeps a move already in the tree, typed on it', () => {
    const game = gameAfter(CHECKS_FEN, ['a7a9']);
    game.back();
    expect(probeMove(game, 'a7a9', 'asian')).toEqual(ALLOWED);
    expect(game.node(game.node().children[0]).moveType).toBe(1);
  });

  it.each(['e4a4', 'e0e2', 'a0a1', 'junk'])('finds %s invalid', (move) => {
    const game = new Game(FACING);
    expect(probeMove(game, move, 'tencent')).toMatchObject({ legal: false, gameOver: false });
    expect(game.nodes.size).toBe(1);
  });
});

describe('forbidden moves of a candidate move', () => {
  it.each<[string, RuleName, string, string[], object]>([
    ['opening the file between the kings', 'asian', 'e4a4', [], { code: 'ILLEGAL', forbiddenMoves: ['e4a4'] }],
    ['losing by perpetual check', 'chinese', 'a8a9', CHECKS.slice(0, 8), { code: 'PERPETUAL_CHECK', forbiddenMoves: ['a8a9'] }],
    ['drawing by a third occurrence', 'tencent', 'a8a9', CHECKS.slice(0, 8), { code: 'DRAW_REPETITION', forbiddenMoves: ['a8a9'] }],
    ['repeating a warned check', 'chinese', 'a8a9', CHECKS.slice(0, 4), { code: 'PERPETUAL_CHECK', forbiddenMoves: ['a9a8', 'a8a9'] }],
    ['repeating under the asian rules', 'asian', 'a8a9', CHECKS.slice(0, 4), { code: null, forbiddenMoves: [] }],
    ['winning by mate', 'asian', 'i0i9', [], { code: null, forbiddenMoves: [] }],
  ])('%s (%s)', (_, rule, move, before, expected) => {
    const fen = move === 'e4a4' ? FACING : move === 'i0i9' ? MATE : CHECKS_FEN;
    expect(queryForbiddenMoves(gameAfter(fen, before), move, rule, quiet)).toMatchObject(expected);
  });

  it('does not forbid the other side the moves it is warned of', () => {
    // Black's king step that brings red's checking position back warns red, not black.
    const game = gameAfter(CHECKS_FEN, CHECKS.slice(0, 5));
    expect(queryForbiddenMoves(game, 'e9e8', 'chinese', quiet)).toMatchObject({ code: null, forbiddenMoves: [], result: { warning: { color: 'w' } } });
  });

  it('forbids nothing when the rule check fails, and says so', () => {
    const logger = { ...quiet, warn: vi.fn() };
    expect(queryForbiddenMoves(new Game(MATE), 'i0i9', 'unknown' as RuleName, logger)).toEqual({ code: null, forbiddenMoves: [], result: null });
    expect(logger.warn).toHaveBeenCalledWith('棋规审手失败', expect.any(Error));
  });
});

describe('moves on the board', () => {
  it.each([
    ['no game', null, false, 'a7a9', '走棋失败，当前没有玩家'],
    ['a game not started', CHECKS_FEN, false, 'a7a9', '走棋失败，当前未启动游戏'],
    ['an invalid move', CHECKS_FEN, true, 'a7b8', '走棋失败，无效的着法'],
    ['a reveal letter in xiangqi', CHECKS_FEN, true, 'a7a9R', '走棋失败，无效的着法'],
    ['opening the file between the kings', FACING, true, 'e4a4', '走棋失败，无效的着法'],
  ])('refuses a move with %s', (_, fen, started, move, text) => {
    const table = new GameTable('chinese');
    if (fen) table.start(new Game(fen));
    table.started = started;
    expect(() => table.move(move)).toThrow(text);
    if (fen) expect(table.game!.nodes.size).toBe(1);
  });

  it('announces a warning, then records the end of the game', () => {
    const table = new GameTable('chinese');
    table.start(new Game(CHECKS_FEN));
    const warnings: string[] = [];
    const ends: object[] = [];
    table.events.on('warning', (text) => warnings.push(text));
    table.events.on('gameOver', (end) => ends.push(end));
    for (const move of CHECKS.slice(0, 5)) table.move(move);
    expect(warnings).toEqual(['检测到红方长将，再重复1次将判负']);
    for (const move of CHECKS.slice(5)) table.move(move);
    expect(ends).toEqual([{ winner: 'b', code: 'PERPETUAL_CHECK' }]);
    expect([table.ended, table.started]).toEqual([{ winner: 'b', code: 'PERPETUAL_CHECK' }, false]);
    expect(() => table.move('e9e8')).toThrow('走棋失败，当前未启动游戏');
  });

  it.each([
    ['PERPETUAL_CHECK', 'w', '检测到红方长将，再重复1次将判负'],
    ['PERPETUAL_CAPTURE', 'b', '检测到黑方长捉，再重复1次将判负'],
    ['PERPETUAL_MATE', 'w', '检测到红方长杀，再重复1次将判负'],
    ['CHECK_MATING', 'b', '检测到黑方一将一杀，再重复1次将判负'],
    ['CHECK_CHASE', 'w', '检测到红方一将一捉，再重复1次将判负'],
    ['MATE_CHASE', 'b', '检测到黑方一杀一捉，再重复1次将判负'],
    ['DRAW_PERPETUAL_ATTACK', 'w', '检测到红方违规着法，再重复1次将判负'],
  ] as const)('words a %s warning for %s', (code, color, text) => {
    expect(warningText(code, color)).toBe(text);
  });
});
