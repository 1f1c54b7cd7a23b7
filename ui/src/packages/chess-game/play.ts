// Playing one move on a position: reveal and capture identities from the move text or drawn from
// the pools, the counters, the side to move.
import { letterFor, opponent, parseIccs, roleAt, sideOf, squareName, type Pool, type Side } from '../chess-shared';
import { legalMoves } from './moves';
import { copyPosition, type Position } from './position';

// A source of numbers in [0, 1), replaceable in tests.
export type Random = () => number;

export interface PlayedMove {
  position: Position;
  // The full move text with the identities that were used.
  move: string;
  captured: string;
}

const invalid = (text: string): never => {
  throw new Error(`非法 ICCS 着法: ${text}`);
};

const poolSide = (letter: string): Side => sideOf(letter);

// One identity of the side drawn from the pool with probability in proportion to the counts.
function draw(pool: Pool, side: Side, random: Random): string | null {
  const letters = Object.entries(pool).filter(([l, c]) => c > 0 && poolSide(l) === side);
  const total = letters.reduce((n, [, c]) => n + c, 0);
  if (!total) return null;
  let pick = random() * total;
  for (const [letter, count] of letters) {
    if ((pick -= count) < 0) return letter;
  }
  return letters[letters.length - 1][0];
}

function take(pool: Pool, letter: string) {
  if ((pool[letter] ?? 0) <= 1) delete pool[letter];
  else pool[letter] -= 1;
}

export function playMove(position: Position, text: string, random: Random = Math.random): PlayedMove {
  const { from, to, letters } = parseIccs(text);
  const mover = position.board[from];
  if (!mover || sideOf(mover) !== position.side) invalid(text);
  if (!legalMoves(position).some((m) => m.from === from && m.to === to)) invalid(text);
  const next = copyPosition(position);
  const target = position.board[to];
  const revealing = mover === 'X' || mover === 'x';
  const capturingHidden = target === 'X' || target === 'x';
  const given = [...letters];
  const needs = (yes: boolean) => (yes ? given.shift() : undefined);
  let landed = mover;
  let revealed = '';
  let takenIdentity = '';
  if (revealing) {
    const letter = needs(true) ?? draw(position.pool, position.side, random);
    if (!letter || sideOf(letter) !== position.side || !(position.pool[letter] > 0)) invalid(text);
    revealed = letterFor(letter!, position.side);
    take(next.pool, revealed);
    landed = revealed;
  }
  if (capturingHidden) {
    const foe = opponent(position.side);
    const letter = needs(true) ?? draw(next.pool, foe, random);
    if (!letter || sideOf(letter) !== foe || !(next.pool[letter] > 0)) invalid(text);
    takenIdentity = letter!;
    take(next.pool, takenIdentity);
    next.poolEstimated = true;
  }
  if (given.length) invalid(text);
  next.board[to] = landed;
  next.board[from] = '';
  const pawnMove = (revealing ? roleAt(position.board, from) : mover.toUpperCase()) === 'P';
  next.halfmove = target || pawnMove ? 0 : position.halfmove + 1;
  if (position.side === 'b') next.fullmove += 1;
  next.side = opponent(position.side);
  const move = squareName(from) + squareName(to) + revealed + takenIdentity;
  return { position: next, move, captured: capturingHidden ? takenIdentity : target };
}
