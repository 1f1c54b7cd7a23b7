// The Jieqi hidden-piece pool estimated from the revealed pieces seen on the screen over a game.
import { fullCount, fullPool, poolText, POOL_ORDER, type Board } from '../chess-shared';
import { normalisePool } from '../chess-game';

interface Counter {
  revealed: number;
  maxOnBoard: number;
  zeroStreak: number;
}

export class PoolTracker {
  readonly counters: Record<string, Counter> = {};

  constructor() {
    this.reset();
  }

  reset() {
    for (const letter of POOL_ORDER) this.counters[letter] = { revealed: 0, maxOnBoard: 0, zeroStreak: 0 };
  }

  // Counts of revealed pieces per letter on the board now; a piece seen more often than before was
  // newly revealed, and a kind gone twice in a row is taken as captured so its next sight counts.
  observe(counts: Record<string, number>) {
    for (const letter of POOL_ORDER) {
      const n = counts[letter] ?? 0;
      const counter = this.counters[letter];
      if (n > counter.maxOnBoard) {
        counter.revealed += n - counter.maxOnBoard;
        counter.maxOnBoard = n;
      }
      if (n === 0) {
        counter.zeroStreak += 1;
        if (counter.zeroStreak >= 2) counter.maxOnBoard = 0;
      } else counter.zeroStreak = 0;
    }
  }

  observeBoard(board: Board) {
    const counts: Record<string, number> = {};
    for (const piece of board) if (piece && fullCount(piece)) counts[piece] = (counts[piece] ?? 0) + 1;
    this.observe(counts);
  }

  // The pool text: the full pool less what was revealed, fitted to the hidden pieces on the board.
  estimate(board: Board): string {
    const full = fullPool();
    const pool = Object.fromEntries(POOL_ORDER.map((l) => [l, Math.max(0, full[l] - this.counters[l].revealed)]));
    return poolText(normalisePool(pool, board));
  }
}
