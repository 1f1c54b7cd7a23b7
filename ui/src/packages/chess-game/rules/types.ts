// The vocabulary of the game rules: move-type bits, repetition patterns, result codes and the
// result of a rule check.
import type { Side } from '../../chess-shared';

export const MOVE_TYPE = {
  check: 1,
  checkmate: 2,
  mateThreat: 4,
  captureThreat: 8,
  exchange: 16,
  sacrifice: 32,
  block: 64,
  follow: 128,
  idle: 256,
  reveal: 512,
} as const;

export const MOVE_TYPE_NAMES: Record<number, string> = {
  1: '将', 2: '将死', 4: '杀', 8: '捉', 16: '兑', 32: '献', 64: '拦', 128: '跟', 256: '闲', 512: '翻',
};

export const ATTACK_TYPES = MOVE_TYPE.check | MOVE_TYPE.checkmate | MOVE_TYPE.mateThreat | MOVE_TYPE.captureThreat;

export const RESULT_CODES = [
  'PERPETUAL_CHECK', 'PERPETUAL_CAPTURE', 'PERPETUAL_MATE', 'CHECK_MATING', 'CHECK_CHASE', 'MATE_CHASE',
  'DRAW_AGREEMENT', 'DRAW_REPETITION', 'DRAW_INSUFFICIENT', 'DRAW_PERPETUAL_ATTACK', 'CHECKMATE', 'STALEMATE',
  'TIMEOUT', 'RESIGNED',
] as const;
export type ResultCode = (typeof RESULT_CODES)[number];

export interface RepetitionPattern {
  name: string;
  // The types the side's moves carry in turn; a pattern of k types repeats every k moves.
  types: number[];
}

const { check, mateThreat, captureThreat, exchange, sacrifice, block, follow, idle } = MOVE_TYPE;

export const FORBIDDEN_PATTERNS: readonly RepetitionPattern[] = [
  { name: '长将', types: [check] },
  { name: '长杀', types: [mateThreat] },
  { name: '长捉', types: [captureThreat] },
  { name: '一将一杀', types: [check, mateThreat] },
  { name: '一将一捉', types: [check, captureThreat] },
  { name: '一将一闲', types: [check, idle] },
  { name: '一杀一捉', types: [mateThreat, captureThreat] },
  { name: '一杀一闲', types: [mateThreat, idle] },
  { name: '一捉一闲', types: [captureThreat, idle] },
];

export const ALLOWED_PATTERNS: readonly RepetitionPattern[] = [
  { name: '长兑', types: [exchange] },
  { name: '长献', types: [sacrifice] },
  { name: '长拦', types: [block] },
  { name: '长跟', types: [follow] },
  { name: '长闲', types: [idle] },
  { name: '一兑一闲', types: [exchange, idle] },
];

// The patterns the rule sets rule on, in the order they are tried.
export const JUDGED_PATTERNS: readonly { name: string; code: ResultCode }[] = [
  { name: '长将', code: 'PERPETUAL_CHECK' },
  { name: '长捉', code: 'PERPETUAL_CAPTURE' },
  { name: '长杀', code: 'PERPETUAL_MATE' },
  { name: '一将一杀', code: 'CHECK_MATING' },
  { name: '一将一捉', code: 'CHECK_CHASE' },
  { name: '一杀一捉', code: 'MATE_CHASE' },
];

// The name a warning gives a code: its pattern's, else 违规着法.
export const ruleCodeName = (code: string) => JUDGED_PATTERNS.find((p) => p.code === code)?.name ?? '违规着法';

export const PIECE_VALUES: Record<string, number> = { R: 4, N: 2, C: 2, A: 1, B: 1, P: 1, K: 0 };

export type RuleName = 'asian' | 'chinese' | 'tencent' | 'jieqi';

export interface RuleWarning {
  type: ResultCode;
  // The warned side's moves of the repetition cycle.
  forbiddenMoves: string[];
  cycleCount: number;
  color: Side;
}

export interface RuleResult {
  legal: boolean;
  gameOver: boolean;
  winner: Side | null;
  draw: boolean;
  code: ResultCode | null;
  warning: RuleWarning | null;
}

export const ALLOWED: RuleResult = { legal: true, gameOver: false, winner: null, draw: false, code: null, warning: null };
export const INVALID: RuleResult = { ...ALLOWED, legal: false };
export const win = (winner: Side, code: ResultCode): RuleResult => ({ ...ALLOWED, gameOver: true, winner, code });
export const draw = (code: ResultCode): RuleResult => ({ ...ALLOWED, gameOver: true, draw: true, code });
