// The rules applied to moves of a game: probing a move without keeping it, the moves a candidate
// move makes forbidden to the engine, and moves made on the board.
import { createLogger, Emitter, opponent, parseIccs, type Logger, type Side } from '../../chess-shared';
import type { Game } from '../game';
import type { MoveNode } from '../tree';
import { classifyNode } from './classify';
import { checkRules } from './rule-sets';
import { INVALID, ruleCodeName, type ResultCode, type RuleName, type RuleResult } from './types';

// Plays the move from the current node, classifies it, rules on it and takes it back (a move
// already in the tree stays); an invalid move gives a result that is not legal.
export function probeMove(game: Game, move: string, rule: RuleName): RuleResult {
  const start = game.current;
  let bare: { from: number; to: number };
  try {
    bare = parseIccs(move);
  } catch {
    return INVALID;
  }
  if (!game.legalMoves().some((m) => m.from === bare.from && m.to === bare.to)) return INVALID;
  const known = new Set(game.node().children);
  let node: MoveNode;
  try {
    node = game.play(move);
  } catch {
    return INVALID;
  }
  try {
    classifyNode(game, node.moveNodeId);
    return checkRules(game, node.moveNodeId, rule);
  } finally {
    if (!known.has(node.moveNodeId)) game.remove(node.moveNodeId);
    game.current = start;
  }
}

export interface ForbiddenMoves {
  code: ResultCode | 'ILLEGAL' | null;
  forbiddenMoves: string[];
  result: RuleResult | null;
}

const NOTHING: ForbiddenMoves = { code: null, forbiddenMoves: [], result: null };
const LOST_BY_DRAWING: readonly string[] = ['DRAW_REPETITION', 'DRAW_PERPETUAL_ATTACK'];

// The moves that playing `move` from the current node forbids its side: the move itself when it
// is illegal or loses, or draws by repetition; the warned moves of its cycle when it draws a warning.
export function queryForbiddenMoves(game: Game, move: string, rule: RuleName, logger: Logger = createLogger('Rules')): ForbiddenMoves {
  try {
    const mover = game.position.side;
    const result = probeMove(game, move, rule);
    if (!result.legal && !result.gameOver) return { code: result.code ?? 'ILLEGAL', forbiddenMoves: [move], result };
    const loses = result.gameOver && result.winner === opponent(mover);
    if (loses || (result.draw && LOST_BY_DRAWING.includes(result.code!))) return { code: result.code, forbiddenMoves: [move], result };
    if (result.warning?.color === mover) return { code: result.warning.type, forbiddenMoves: result.warning.forbiddenMoves, result };
    return { ...NOTHING, result };
  } catch (error) {
    logger.warn('棋规审手失败', error);
    return NOTHING;
  }
}

const SIDE_NAMES: Record<Side, string> = { w: '红方', b: '黑方' };

export const warningText = (code: string, color: Side) => `检测到${SIDE_NAMES[color]}${ruleCodeName(code)}，再重复1次将判负`;

export interface GameEnd {
  winner: Side | null;
  code: ResultCode;
}

export interface TableEvents extends Record<string, unknown> {
  warning: string;
  gameOver: GameEnd;
}

// The game the board shows with the rule set it is played under: moves made there are ruled on
// and kept, rejected, announced or end the game.
export class GameTable {
  game: Game | null = null;
  started = false;
  ended: GameEnd | null = null;
  readonly events = new Emitter<TableEvents>();

  constructor(public rule: RuleName) {}

  start(game: Game) {
    this.game = game;
    this.started = true;
    this.ended = null;
  }

  move(text: string): { node: MoveNode; result: RuleResult } {
    const game = this.game;
    if (!game) throw new Error('走棋失败，当前没有玩家');
    if (!this.started) throw new Error('走棋失败，当前未启动游戏');
    const bare = /^[a-i][0-9][a-i][0-9]/.test(text) ? parseIccs(text.slice(0, 4)) : null;
    if (!bare || !game.legalMoves().some((m) => m.from === bare.from && m.to === bare.to)) throw new Error('走棋失败，无效的着法');
    let node: MoveNode;
    try {
      node = game.play(text);
    } catch {
      throw new Error('走棋失败，无效的着法');
    }
    classifyNode(game, node.moveNodeId);
    // Every rule set lets a valid move stand: a ruling ends the game or warns.
    const result = checkRules(game, node.moveNodeId, this.rule);
    if (result.warning) this.events.emit('warning', warningText(result.warning.type, result.warning.color));
    if (result.gameOver) {
      this.ended = { winner: result.winner, code: result.code! };
      this.started = false;
      this.events.emit('gameOver', this.ended);
    }
    return { node, result };
  }
}
