// The pool of a position whose pool is not known (one read from the screen), and the user's
// corrections of it.
import { fullCount, fullPool, POOL_ORDER, type Pool, type Side } from '../chess-shared';
import type { Position } from './position';

const TIE_ORDER = ['R', 'N', 'B', 'A', 'C', 'P'];

export function estimatePool(board: string[]): Pool {
  const pool = fullPool();
  for (const piece of board) {
    if (piece && piece in pool) pool[piece] = Math.max(0, pool[piece] - 1);
  }
  return normalisePool(pool, board);
}

// The pool brought to the board's number of hidden pieces per side: the largest counts give way
// first, a shortfall is made up with pawns, then with other kinds short of their full count.
export function normalisePool(start: Pool, board: string[]): Pool {
  const pool: Pool = Object.fromEntries(POOL_ORDER.map((l) => [l, start[l] ?? 0]));
  for (const side of ['w', 'b'] as Side[]) {
    const hidden = board.filter((p) => p === (side === 'w' ? 'X' : 'x')).length;
    const letters = TIE_ORDER.map((k) => (side === 'w' ? k : k.toLowerCase()));
    let total = letters.reduce((n, l) => n + pool[l], 0);
    while (total > hidden) {
      const largest = letters.reduce((best, l) => (pool[l] > pool[best] ? l : best), letters[0]);
      pool[largest] -= 1;
      total -= 1;
    }
    // Pawns first, then any kind still short of its full count; never past it.
    for (const letter of [letters[5], ...letters.slice(0, 5)]) {
      while (total < hidden && pool[letter] < fullCount(letter)) {
        pool[letter] += 1;
        total += 1;
      }
    }
  }
  return Object.fromEntries(POOL_ORDER.filter((l) => pool[l] > 0).map((l) => [l, pool[l]]));
}

export function withEstimatedPool(position: Position): Position {
  return { ...position, pool: estimatePool(position.board), poolEstimated: true };
}

// One kind's count changed by `step` within 0 and the full pool; the pool counts as exact then.
export function correctPool(pool: Pool, letter: string, step: number): Pool {
  const next = { ...pool };
  const count = Math.min(fullCount(letter), Math.max(0, (next[letter] ?? 0) + step));
  if (count) next[letter] = count;
  else delete next[letter];
  return next;
}

