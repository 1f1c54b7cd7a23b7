// The rule sets: each rules on the position after a move by its checks in its own order.
import { opponent, rankOf, roleAt, sideOf, type Side } from '../../chess-shared';
import type { Game } from '../game';
import { hasLegalMove, kingInCheck } from './attacks';
import { findCycle, firstJudgedPattern, occurrences, recentHistory, type Cycle, type History, type SideCycle } from './repetition';
import { ALLOWED, draw, MOVE_TYPE, win, type RuleName, type RuleResult } from './types';

export function ruleFor(variant: 'xq' | 'jieqi', gameRule: string): RuleName {
  if (variant === 'jieqi') return 'jieqi';
  return gameRule === 'asian' || gameRule === 'chinese' ? gameRule : 'tencent';
}

interface Context {
  game: Game;
  id: string;
  mover: Side;
  history: History;
}

// No legal move for the side to move: mated, or stalemated, which loses in xiangqi and draws in Jieqi.
function noMoveLeft({ game, id, mover }: Context): RuleResult | null {
  const position = game.positionAfter(id);
  const board = [...position.board];
  if (hasLegalMove(board, position.side, position.variant)) return null;
  if (kingInCheck(board, position.side, position.variant)) return win(mover, 'CHECKMATE');
  return position.variant === 'jieqi' ? draw('STALEMATE') : win(mover, 'STALEMATE');
}

function noAttackingPiece({ game, id }: Context): RuleResult | null {
  const board = game.positionAfter(id).board;
  const attacking = board.some((piece, cell) => {
    const role = roleAt(board, cell);
    if (role === 'R' || role === 'N' || role === 'C') return true;
    return role === 'P' && (sideOf(piece) === 'w' ? rankOf(cell) >= 5 : rankOf(cell) <= 4);
  });
  return attacking ? null : draw('DRAW_INSUFFICIENT');
}

const allOf = (side: SideCycle, type: number) => side.types.every((t) => (t & type) !== 0);

export function judgeCycle(cycle: Cycle): RuleResult | null {
  const { w, b } = cycle.sides;
  if (w.patterns.length && b.patterns.length) {
    if (allOf(w, MOVE_TYPE.check)) return win('b', 'PERPETUAL_CHECK');
    if (allOf(b, MOVE_TYPE.check)) return win('w', 'PERPETUAL_CHECK');
    return draw('DRAW_PERPETUAL_ATTACK');
  }
  const side: Side | null = w.patterns.length ? 'w' : b.patterns.length ? 'b' : null;
  const judged = side && firstJudgedPattern(cycle.sides[side]);
  return judged ? win(opponent(side!), judged.code) : null;
}

export function warnCycle(cycle: Cycle): RuleResult | null {
  const red = firstJudgedPattern(cycle.sides.w);
  const black = firstJudgedPattern(cycle.sides.b);
  if (!red === !black) return null;
  const color: Side = red ? 'w' : 'b';
  const warning = { type: (red ?? black)!.code, forbiddenMoves: cycle.sides[color].moves, cycleCount: 2, color };
  return { ...ALLOWED, warning };
}

const judgment = ({ game, id, history }: Context) => {
  const cycle = findCycle(game, id, 3, history);
  return cycle && judgeCycle(cycle);
};
const warning = ({ game, id, history }: Context) => {
  const cycle = findCycle(game, id, 2, history);
  return cycle && warnCycle(cycle);
};
const threefold = ({ history }: Context) => (occurrences(history) >= 3 ? draw('DRAW_REPETITION') : null);

// Tencent's limits for long games and quiet repetitions.
const TENCENT_MAX_PLIES = 400;
const TENCENT_QUIET_PLIES = 40;
function tencentDraws({ game, id, history }: Context): RuleResult | null {
  if (game.line(id).length >= TENCENT_MAX_PLIES || game.positionAfter(id).halfmove >= TENCENT_QUIET_PLIES) return draw('DRAW_REPETITION');
  const cycle = findCycle(game, id, 5, history);
  const quiet = (side: SideCycle) => side.types.every((t) => !(t & (MOVE_TYPE.check | MOVE_TYPE.captureThreat)));
  return cycle && quiet(cycle.sides.w) && quiet(cycle.sides.b) ? draw('DRAW_REPETITION') : null;
}

// Tencent counts a perpetual attack in cycles; the limit for checks grows with the pieces giving
// them (told apart by the squares they start from).
export function tencentLimit(cycle: Cycle, cycles: number): RuleResult | null {
  const squares = (side: Side, at: number) => new Set(cycle.sides[side].moves.map((m) => m.slice(at, at + 2))).size;
  const checks = (side: Side) => allOf(cycle.sides[side], MOVE_TYPE.check);
  const chases = (side: Side) => allOf(cycle.sides[side], MOVE_TYPE.captureThreat) && squares(side, 2) === 1;
  if ((checks('w') && checks('b')) || (chases('w') && chases('b'))) return cycles >= 6 ? draw('DRAW_PERPETUAL_ATTACK') : null;
  for (const side of ['w', 'b'] as const) {
    const roles = cycle.sides[side].roles;
    const exempt = roles.every((r) => r === 'K') || roles.every((r) => r === 'P');
    if (checks(side)) {
      const pieces = squares(side, 0);
      if (cycles >= (pieces === 1 ? 6 : pieces === 2 ? 12 : 18)) return win(opponent(side), 'PERPETUAL_CHECK');
    } else if (chases(side) && !exempt && cycles >= 6) return win(opponent(side), 'PERPETUAL_CAPTURE');
  }
  return null;
}

// Cycles counted as occurrences - 1: a repetition draws at its third occurrence before any limit.
const tencentLimits = ({ game, id, history }: Context) => {
  const cycle = findCycle(game, id, 3, history);
  return cycle && tencentLimit(cycle, cycle.count - 1);
};

type Step = (context: Context) => RuleResult | null;

const STEPS: Record<RuleName, Step[]> = {
  asian: [noMoveLeft, noAttackingPiece, judgment, threefold],
  chinese: [noMoveLeft, judgment, warning, threefold],
  tencent: [noMoveLeft, (c) => noAttackingPiece(c) ?? tencentDraws(c), tencentLimits, threefold],
  jieqi: [noMoveLeft, judgment, warning, threefold],
};

// Rules on the position after the node's move.
export function checkRules(game: Game, id: string, rule: RuleName): RuleResult {
  const context: Context = { game, id, mover: opponent(game.positionAfter(id).side), history: recentHistory(game, id) };
  for (const step of STEPS[rule]) {
    const result = step(context);
    if (result) return result;
  }
  return ALLOWED;
}
