// Repeated positions: the positions back from a node that could recur (up to the last capture or
// pawn move), the equally spaced repetition cycle and each side's moves and patterns in it.
import { parseIccs, roleAt, type Side } from '../../chess-shared';
import type { Game } from '../game';
import { positionHash } from '../hash';
import type { Position } from '../position';
import { bareMove } from '../tree';
import { classifyNode } from './classify';
import { FORBIDDEN_PATTERNS, JUDGED_PATTERNS, type RepetitionPattern } from './types';

const hashes = new WeakMap<Position, bigint>();
function hashOf(position: Position): bigint {
  let hash = hashes.get(position);
  if (hash === undefined) hashes.set(position, (hash = positionHash(position)));
  return hash;
}

// The nodes from `id` back, newest first, with their position hashes; it stops at the root or at
// the position after an irreversible move, before which no later position can stand.
export interface History {
  ids: string[];
  keys: bigint[];
}

export function recentHistory(game: Game, id: string): History {
  const history: History = { ids: [], keys: [] };
  for (let node = game.node(id); ; node = game.node(node.parentMoveNodeId!)) {
    const position = game.positionAfter(node.moveNodeId);
    history.ids.push(node.moveNodeId);
    history.keys.push(hashOf(position));
    if (!node.parentMoveNodeId || position.halfmove === 0) return history;
  }
}

// How often the newest position stands in the history.
export const occurrences = (history: History) => history.keys.filter((key) => key === history.keys[0]).length;

// The plies c to the nearest earlier occurrence, and how many times in a row the position stands
// c plies apart (the newest counted).
export function spacing(history: History): { length: number; count: number } | null {
  const keys = history.keys;
  const length = keys.indexOf(keys[0], 1);
  if (length < 0) return null;
  let count = 1;
  while (count * length < keys.length && keys[count * length] === keys[0]) count++;
  return { length, count };
}

export interface SideCycle {
  moves: string[];
  types: number[];
  // How each moving piece moves (its kind, or a hidden piece's role).
  roles: string[];
  // The names of the forbidden patterns the side's moves match.
  patterns: string[];
}

export interface Cycle {
  // The moves from the earlier occurrence up to the newest move, oldest first.
  ids: string[];
  // The occurrences of the position equally spaced, the newest counted.
  count: number;
  sides: Record<Side, SideCycle>;
}

// Whether the moves' types follow the pattern, starting anywhere in it: the cycle begins wherever
// the repetition was noticed, not where the pattern began.
export function matchesPattern(types: number[], pattern: RepetitionPattern): boolean {
  const k = pattern.types.length;
  if (!types.length) return false;
  for (let shift = 0; shift < k; shift++) {
    if (types.every((type, i) => (type & pattern.types[(i + shift) % k]) !== 0)) return true;
  }
  return false;
}

export const matchingPatterns = (types: number[]) => FORBIDDEN_PATTERNS.filter((pattern) => matchesPattern(types, pattern)).map((p) => p.name);

export function firstJudgedPattern(side: SideCycle) {
  return JUDGED_PATTERNS.find((pattern) => side.patterns.includes(pattern.name)) ?? null;
}

const emptySide = (): SideCycle => ({ moves: [], types: [], roles: [], patterns: [] });

// The cycle when the newest position stands at least n times equally spaced, else null.
export function findCycle(game: Game, id: string, n: number, history: History = recentHistory(game, id)): Cycle | null {
  const spaced = spacing(history);
  if (!spaced || spaced.count < n) return null;
  const ids = history.ids.slice(0, spaced.length).reverse();
  const sides: Record<Side, SideCycle> = { w: emptySide(), b: emptySide() };
  for (const nodeId of ids) {
    const node = game.node(nodeId);
    const before = game.positionAfter(node.parentMoveNodeId!);
    const side = sides[before.side];
    side.moves.push(bareMove(node.notation!));
    side.roles.push(roleAt(before.board, parseIccs(node.notation!).from));
    side.types.push(classifyNode(game, nodeId));
  }
  for (const side of Object.values(sides)) side.patterns = matchingPatterns(side.types);
  return { ids, count: spaced.count, sides };
}
