// The moves that could have led from a position to the screen, and the bounded search for them.
import { isHidden, opponent, sideOf, squareName, type Board, type Side } from '../chess-shared';
import { boardHash, legalMoves, positionHash, pseudoMoves, type Move, type Variant } from '../chess-game';

export const SEARCH_BUDGET = 2000;
export const MAX_DIFF_CELLS = 8;
const FILTER_LIMIT = 16;

// Legal moves where the kings may come to face each other: only real attacks on the king count.
function movesAllowingMeeting(board: Board, side: Side, variant: Variant): Move[] {
  const work = [...board];
  return pseudoMoves(work, side, variant).filter(({ from, to }) => {
    const moved = work[from];
    const taken = work[to];
    work[to] = moved;
    work[from] = '';
    const king = work.indexOf(side === 'w' ? 'K' : 'k');
    const hit = pseudoMoves(work, opponent(side), variant).some((m) => m.to === king);
    work[from] = moved;
    work[to] = taken;
    return !hit;
  });
}

export class MoveCache {
  private readonly cache = new Map<string, Move[]>();

  moves(board: Board, side: Side, variant: Variant, allowMeeting: boolean): Move[] {
    const hash = variant === 'jieqi' ? boardHash(board) ^ (side === 'b' ? 1n : 0n) : positionHash({ board, side });
    const key = `${hash}:${allowMeeting ? 1 : 0}`;
    let moves = this.cache.get(key);
    if (!moves) {
      moves = allowMeeting ? movesAllowingMeeting(board, side, variant) : legalMoves({ board, side, variant });
      if (this.cache.size > 512) this.cache.clear();
      this.cache.set(key, moves);
    }
    return moves;
  }
}

export interface SearchInput {
  board: Board;
  side: Side;
  variant: Variant;
  screen: Board;
  allowMeeting: boolean;
  maxDepth: 1 | 2;
  // When set, only this board is followed from depth 1 to depth 2.
  follow?: Board | null;
}

// The board after the move and its full text; a hidden piece takes the identity the screen shows on
// the destination, which must be a revealed piece of the mover. Null when it cannot be completed.
export function applyCandidate(board: Board, move: Move, side: Side, screen: Board): { board: Board; text: string } | null {
  const mover = board[move.from];
  let landed = mover;
  let letter = '';
  if (isHidden(mover)) {
    const shown = screen[move.to];
    if (!shown || isHidden(shown) || sideOf(shown) !== side) return null;
    landed = letter = shown;
  }
  const next = [...board];
  next[move.to] = landed;
  next[move.from] = '';
  return { board: next, text: squareName(move.from) + squareName(move.to) + letter };
}

const sameBoard = (a: Board, b: Board) => {
  for (let i = 0; i < 90; i++) if ((a[i] ?? '') !== (b[i] ?? '')) return false;
  return true;
};

function changedCells(a: Board, b: Board): Set<number> {
  const cells = new Set<number>();
  for (let i = 0; i < 90; i++) if ((a[i] ?? '') !== (b[i] ?? '')) cells.add(i);
  return cells;
}

function filtered(moves: Move[], changed: Set<number>): Move[] {
  if (changed.size < 1 || changed.size > FILTER_LIMIT) return moves;
  return moves.filter((m) => changed.has(m.from) || changed.has(m.to));
}

// A sequence of up to two plies from the board that yields the screen, within the move budget:
// every single move first, then the replies.
export function searchForward(cache: MoveCache, input: SearchInput): string[] | null {
  const { board, side, variant, screen, allowMeeting } = input;
  const changed = changedCells(board, screen);
  if (changed.size === 0 || changed.size > MAX_DIFF_CELLS) return null;
  let budget = SEARCH_BUDGET;
  const firsts: { board: Board; text: string }[] = [];
  for (const move of filtered(cache.moves(board, side, variant, allowMeeting), changed)) {
    if (budget-- <= 0) return null;
    const next = applyCandidate(board, move, side, screen);
    if (!next) continue;
    if (sameBoard(next.board, screen)) return [next.text];
    firsts.push(next);
  }
  if (input.maxDepth < 2) return null;
  const reply = opponent(side);
  for (const first of firsts) {
    if (input.follow && !sameBoard(first.board, input.follow)) continue;
    const rest = changedCells(first.board, screen);
    if (rest.size > MAX_DIFF_CELLS) continue;
    for (const move of filtered(cache.moves(first.board, reply, variant, allowMeeting), rest)) {
      if (budget-- <= 0) return null;
      const next = applyCandidate(first.board, move, reply, screen);
      if (next && sameBoard(next.board, screen)) return [first.text, next.text];
    }
  }
  return null;
}
