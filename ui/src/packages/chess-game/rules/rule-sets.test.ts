import { describe, expect, it } from 'vitest';
import { squareName } from '../../chess-shared';
import { Game } from '../game';
import { inCheck } from '../moves';
import type { Variant } from '../position';
import { classifyNode } from './classify';
import { findCycle, matchesPattern, matchingPatterns, type Cycle } from './repetition';
import { checkRules, judgeCycle, ruleFor, tencentLimit, warnCycle } from './rule-sets';
import { ALLOWED, FORBIDDEN_PATTERNS, MOVE_TYPE, type RuleName } from './types';

const { check, mateThreat, captureThreat, exchange, idle, reveal } = MOVE_TYPE;
const board = (...ranks: string[]) => `${ranks.join('/')} w - - 0 1`;

function played(fen: string, moves: string[], variant?: Variant): Game {
  const game = new Game(fen, { variant });
  for (const move of moves) classifyNode(game, game.play(move).moveNodeId);
  return game;
}

// A red rook checks a lone king from the side of rank 9 and rank 8 in turn; the king steps back
// and forth. The position after the first check comes back at plies 5 and 9.
const CHECKS_FEN = board('4k4', '9', 'R8', '9', '9', '9', '9', '9', '9', '3K5');
const CHECKS = ['a7a9', 'e9e8', 'a9a8', 'e8e9', 'a8a9', 'e9e8', 'a9a8', 'e8e9', 'a8a9'];

describe('a perpetual check under each rule set', () => {
  const warned = { type: 'PERPETUAL_CHECK', forbiddenMoves: ['a9a8', 'a8a9'], cycleCount: 2, color: 'w' };
  it.each([
    ['chinese', 'xq', warned, { gameOver: true, winner: 'b', draw: false, code: 'PERPETUAL_CHECK' }],
    ['jieqi', 'jieqi', warned, { gameOver: true, winner: 'b', draw: false, code: 'PERPETUAL_CHECK' }],
    ['asian', 'xq', null, { gameOver: true, winner: 'b', draw: false, code: 'PERPETUAL_CHECK' }],
    ['tencent', 'xq', null, { gameOver: true, winner: null, draw: true, code: 'DRAW_REPETITION' }],
  ] as const)('%s: the second occurrence warns as given, the third ends the game', (rule, variant, warning, end) => {
    const game = played(CHECKS_FEN, CHECKS.slice(0, 4), variant);
    expect(checkRules(game, game.current, rule)).toEqual(ALLOWED);
    classifyNode(game, game.play(CHECKS[4]).moveNodeId);
    expect(checkRules(game, game.current, rule)).toEqual({ ...ALLOWED, warning });
    for (const move of CHECKS.slice(5)) classifyNode(game, game.play(move).moveNodeId);
    expect(checkRules(game, game.current, rule)).toMatchObject({ legal: true, warning: null, ...end });
  });

  it('finds the cycle of the last four moves with each side\'s types and patterns', () => {
    const game = played(CHECKS_FEN, CHECKS);
    const cycle = findCycle(game, game.current, 3)!;
    expect(cycle.count).toBe(3);
    expect(cycle.ids.map((id) => game.node(id).notation)).toEqual(['e9e8', 'a9a8', 'e8e9', 'a8a9']);
    expect(cycle.sides.w).toMatchObject({ moves: ['a9a8', 'a8a9'], types: [check, check], roles: ['R', 'R'], patterns: ['长将'] });
    expect(cycle.sides.b).toMatchObject({ moves: ['e9e8', 'e8e9'], types: [idle, idle], patterns: [] });
    expect(findCycle(game, game.current, 4)).toBeNull();
  });
});

describe('repetition patterns', () => {
  const names = (types: number[]) => matchingPatterns(types);
  it.each([
    [[check, check], ['长将']],
    [[check | captureThreat, check], ['长将', '一将一捉']],
    [[check, idle], ['一将一闲']],
    [[idle, check, idle, check], ['一将一闲']],
    [[mateThreat, captureThreat], ['一杀一捉']],
    [[captureThreat, idle, captureThreat], ['一捉一闲']],
    [[exchange, idle], []],
    [[idle | reveal, idle], []],
    [[check, idle, idle], []],
  ])('%j matches %j', (types, expected) => {
    expect(names(types)).toEqual(expected);
  });

  it('matches a pattern from any move of it', () => {
    const pattern = FORBIDDEN_PATTERNS.find((p) => p.name === '一将一捉')!;
    expect(matchesPattern([captureThreat, check], pattern)).toBe(true);
    expect(matchesPattern([], pattern)).toBe(false);
  });
});

function cycleOf(red: number[], black: number[], redMoves?: string[], count = 3): Cycle {
  const side = (types: number[], moves: string[] = types.map(() => 'a0a1')) => ({ moves, types, roles: types.map(() => 'R'), patterns: matchingPatterns(types) });
  return { ids: [], count, sides: { w: side(red, redMoves), b: side(black) } };
}

describe('judgment and warning of a cycle', () => {
  it.each([
    ['both check all the time: red loses', [check, check], [check, check], { winner: 'b', code: 'PERPETUAL_CHECK' }],
    ['red checks, black chases: red loses', [check, check], [captureThreat, captureThreat], { winner: 'b', code: 'PERPETUAL_CHECK' }],
    ['black checks, red chases: black loses', [captureThreat, captureThreat], [check, check | captureThreat], { winner: 'w', code: 'PERPETUAL_CHECK' }],
    ['both chase', [captureThreat, captureThreat], [captureThreat, captureThreat], { draw: true, code: 'DRAW_PERPETUAL_ATTACK' }],
    ['red chases alone', [captureThreat, captureThreat], [idle, idle], { winner: 'b', code: 'PERPETUAL_CAPTURE' }],
    ['black threatens mate alone', [idle, exchange], [mateThreat, mateThreat], { winner: 'w', code: 'PERPETUAL_MATE' }],
    ['red checks and threatens mate', [check, mateThreat], [idle, idle], { winner: 'b', code: 'CHECK_MATING' }],
    ['red checks and chases', [captureThreat, check], [idle, idle], { winner: 'b', code: 'CHECK_CHASE' }],
    ['black threatens mate and chases', [idle, idle], [mateThreat, captureThreat], { winner: 'w', code: 'MATE_CHASE' }],
  ])('%s', (_, red, black, expected) => {
    expect(judgeCycle(cycleOf(red, black))).toMatchObject({ gameOver: true, ...expected });
  });

  it.each([
    ['one check, one idle move', [check, idle], [idle, idle]],
    ['nobody attacks', [idle, exchange], [idle, idle]],
  ])('gives no judgment for %s', (_, red, black) => {
    expect(judgeCycle(cycleOf(red, black))).toBeNull();
  });

  it.each([
    ['red chasing', [captureThreat, captureThreat], [idle, idle], { type: 'PERPETUAL_CAPTURE', color: 'w' }],
    ['black checking', [idle, idle], [check, check], { type: 'PERPETUAL_CHECK', color: 'b' }],
    ['both attacking', [check, check], [captureThreat, captureThreat], null],
    ['one check, one idle move', [check, idle], [idle, idle], null],
  ])('warns for %s', (_, red, black, expected) => {
    const result = warnCycle(cycleOf(red, black, undefined, 2));
    if (!expected) expect(result).toBeNull();
    else expect(result!.warning).toMatchObject({ ...expected, cycleCount: 2 });
  });
});

describe('tencent limits in cycles', () => {
  it.each([
    ['checks by one piece, 5 cycles', [check, check], [idle, idle], ['a1a2', 'a1a3'], 5, null],
    ['checks by one piece, 6 cycles', [check, check], [idle, idle], ['a1a2', 'a1a3'], 6, { winner: 'b', code: 'PERPETUAL_CHECK' }],
    ['checks by two pieces, 6 cycles', [check, check], [idle, idle], ['a1a2', 'b1b2'], 6, null],
    ['checks by two pieces, 12 cycles', [check, check], [idle, idle], ['a1a2', 'b1b2'], 12, { winner: 'b', code: 'PERPETUAL_CHECK' }],
    ['checks by three pieces, 17 cycles', [check, check, check], [idle, idle, idle], ['a1a2', 'b1b2', 'c1c2'], 17, null],
    ['chases onto one square, 6 cycles', [captureThreat, captureThreat], [idle, idle], ['a1a2', 'b2a2'], 6, { winner: 'b', code: 'PERPETUAL_CAPTURE' }],
    ['chases onto two squares', [captureThreat, captureThreat], [idle, idle], ['a1a2', 'a2a1'], 6, null],
    ['mutual checks, 6 cycles', [check, check], [check, check], ['a1a2', 'a1a3'], 6, { draw: true, code: 'DRAW_PERPETUAL_ATTACK' }],
    ['mutual checks, 2 cycles (a third occurrence)', [check, check], [check, check], ['a1a2', 'a1a3'], 2, null],
  ])('%s', (_, red, black, redMoves, cycles, expected) => {
    const result = tencentLimit(cycleOf(red, black, redMoves), cycles);
    if (!expected) expect(result).toBeNull();
    else expect(result).toMatchObject({ gameOver: true, ...expected });
  });
});

describe('game ends', () => {
  const MATE = board('4k4', 'R8', '9', '9', '9', '9', '9', '9', '9', '3K4R');
  const STALEMATE = board('4k4', 'R8', '9', '9', '9', '9', '9', '9', '6R2', '3K5');
  const LAST_ATTACKER = board('4k4', '9', '9', '9', '9', '9', '9', '9', '3p5', '3K5');
  const QUIET_39 = `4k4/9/9/9/9/9/9/9/R8/3K5 w - - 39 60`;
  it.each<[RuleName, string, string, object]>([
    ['asian', MATE, 'i0i9', { winner: 'w', code: 'CHECKMATE' }],
    ['chinese', MATE, 'i0i9', { winner: 'w', code: 'CHECKMATE' }],
    ['tencent', MATE, 'i0i9', { winner: 'w', code: 'CHECKMATE' }],
    ['asian', STALEMATE, 'g1f1', { winner: 'w', code: 'STALEMATE' }],
    ['chinese', STALEMATE, 'g1f1', { winner: 'w', code: 'STALEMATE' }],
    ['asian', LAST_ATTACKER, 'd0d1', { draw: true, code: 'DRAW_INSUFFICIENT' }],
    ['tencent', LAST_ATTACKER, 'd0d1', { draw: true, code: 'DRAW_INSUFFICIENT' }],
    ['chinese', LAST_ATTACKER, 'd0d1', { gameOver: false }],
    ['tencent', QUIET_39, 'a1a2', { draw: true, code: 'DRAW_REPETITION' }],
    ['asian', QUIET_39, 'a1a2', { gameOver: false }],
  ])('%s: %s after %s', (rule, fen, move, expected) => {
    const game = played(fen, [move]);
    expect(checkRules(game, game.current, rule)).toMatchObject({ gameOver: true, draw: false, winner: null, ...expected });
  });

  it('draws a stalemate and wins a mate in Jieqi', () => {
    const stale = played(STALEMATE, ['g1f1'], 'jieqi');
    expect(checkRules(stale, stale.current, 'jieqi')).toMatchObject({ gameOver: true, draw: true, winner: null, code: 'STALEMATE' });
    const mate = played(MATE, ['i0i9'], 'jieqi');
    expect(checkRules(mate, mate.current, 'jieqi')).toMatchObject({ gameOver: true, winner: 'w', code: 'CHECKMATE' });
  });

  it('draws a tencent game at 400 plies, with no threefold repetition and a pawn move every other ply', () => {
    // Red's crossed pawn steps sideways every move; black's rook and knight wander. No move takes,
    // checks or goes to a position already seen twice, and black always leaves the pawn a step.
    const game = new Game('3k5/9/9/4P4/9/9/9/1n7/r8/4K4 w - - 0 1');
    const seen = new Map<string, number>();
    let state = 7;
    const random = () => ((state = (state * 1103515245 + 12345) % 2147483648) / 2147483648);
    const key = () => `${game.position.board.join(',')} ${game.position.side}`;
    const sideways = (board: string[], from: number, to: number) => board[from] === 'P' && !board[to] && Math.floor(from / 9) === Math.floor(to / 9);
    const fine = (move: string, side: string) => {
      game.play(move);
      const after = game.position.board;
      const pawnCanStep = () => game.legalMoves().some(({ from, to }) => sideways(after, from, to));
      const ok = (seen.get(key()) ?? 0) < 2 && !inCheck(after, game.position.side, 'xq') && (side === 'w' || pawnCanStep());
      game.back();
      return ok;
    };
    for (let ply = 0; ply < 400; ply++) {
      const { board, side } = game.position;
      const moves = game.legalMoves().filter(({ from, to }) => !board[to] && (side === 'w' ? sideways(board, from, to) : board[from] !== 'k'))
        .map(({ from, to }) => squareName(from) + squareName(to))
        .sort(() => random() - 0.5);
      game.play(moves.find((move) => fine(move, side))!);
      seen.set(key(), (seen.get(key()) ?? 0) + 1);
      if (ply === 398) expect([checkRules(game, game.current, 'tencent'), checkRules(game, game.current, 'asian')]).toEqual([ALLOWED, ALLOWED]);
    }
    expect(checkRules(game, game.current, 'tencent')).toMatchObject({ gameOver: true, draw: true, code: 'DRAW_REPETITION' });
    expect(checkRules(game, game.current, 'asian')).toEqual(ALLOWED);
  });

  it.each([
    ['xq', 'asian', 'asian'],
    ['xq', 'chinese', 'chinese'],
    ['xq', 'tencent', 'tencent'],
    ['xq', 'unknown', 'tencent'],
    ['jieqi', 'asian', 'jieqi'],
  ] as const)('a %s game under the setting %s is ruled by %s', (variant, setting, rule) => {
    expect(ruleFor(variant, setting)).toBe(rule);
  });
});
