import { describe, expect, it } from 'vitest';
import { Board, KEYS, START_FEN } from './board';
import { BETWEEN, KNIGHT_MASKS, bit, moveText, parseMove, popcount } from './geometry';
import { squareName } from '../../chess-shared';
import { legalMoves } from '../../chess-game/moves';
import { positionFromFen } from '../../chess-game/position';

// The game model's own xiangqi moves: written apart from the engine's, so they check each other.
const modelMoves = (fen: string) =>
  legalMoves(positionFromFen(fen, 'xq'))
    .map((m) => squareName(m.from) + squareName(m.to))
    .sort();

function perft(board: Board, depth: number): number {
  if (depth === 0) return 1;
  let total = 0;
  for (const move of board.legalMoves()) {
    board.move(move);
    total += perft(board, depth - 1);
    board.undo(move);
  }
  return total;
}

// A little generator of our own so the random games are the same on every run.
function random(seed: number) {
  return () => {
    seed = (seed * 1103515245 + 12345) >>> 0;
    return seed / 2 ** 32;
  };
}

describe('board', () => {
  it('names squares from a9 to i0 and encodes moves as from × 128 + to', () => {
    expect(parseMove('a9a8')).toBe(0 * 128 + 9);
    expect(parseMove('i0i1')).toBe(89 * 128 + 80);
    expect(moveText(89 * 128 + 80)).toBe('i0i1');
    expect([parseMove('j0a1'), parseMove('a9'), parseMove('a9a10')]).toEqual([-1, -1, -1]);
  });

  it('draws the first Zobrist keys from xorshift32 seeded 2654435769', () => {
    let x = 2654435769;
    const next = () => {
      x ^= x << 13;
      x ^= x >>> 17;
      x ^= x << 5;
      return x >>> 0;
    };
    expect([KEYS[0], KEYS[1], KEYS[2]]).toEqual([next(), next(), next()]);
    expect(KEYS.length).toBe(2 * 8 * 90);
  });

  it('precomputes step and between masks as three words', () => {
    // Knight on b9 (square 1): d8, a7 and c7.
    const knight = [1 * 3].map((o) => [0, 1, 2].map((w) => popcount(KNIGHT_MASKS[o + w])).reduce((a, b) => a + b))[0];
    expect(knight).toBe(3);
    // Between a9 and a0: the eight squares of the a file in between.
    const between = (0 * 90 + 81) * 3;
    expect([0, 1, 2].map((w) => popcount(BETWEEN[between + w])).reduce((a, b) => a + b)).toBe(8);
    expect(bit(BETWEEN, between, 9)).toBe(1);
    expect(bit(BETWEEN, between, 10)).toBe(0);
  });

  it.each([
    [1, 44],
    [2, 1920],
    [3, 79666],
  ])('counts the start position perft(%i) = %i', (depth, nodes) => {
    expect(perft(new Board(), depth)).toBe(nodes);
  });

  it('keeps hash, material and table sum through make and undo', () => {
    const board = new Board();
    const before = [board.hash, board.material, board.pst];
    for (const move of board.legalMoves()) {
      board.move(move);
      const fresh = new Board(board.fen());
      expect([board.hash, board.material, board.pst]).toEqual([fresh.hash, fresh.material, fresh.pst]);
      board.undo(move);
    }
    expect([board.hash, board.material, board.pst]).toEqual(before);
    expect(new Board(START_FEN.replace(' w ', ' b ')).hash).toBe((board.hash ^ 2654435769) >>> 0);
  });

  it('generates the same legal moves as the game model over random games', () => {
    const next = random(7);
    let positions = 0;
    for (let game = 0; game < 12; game++) {
      const board = new Board();
      for (let ply = 0; ply < 120; ply++) {
        const fen = board.fen();
        const moves = board.legalMoves();
        expect(moves.map(moveText).sort(), fen).toEqual(modelMoves(fen));
        positions++;
        if (!moves.length) break;
        board.play(moves[Math.floor(next() * moves.length)]);
      }
    }
    expect(positions).toBeGreaterThan(1000);
  });

  it.each([
    ['9/9/9/9/9/9/9/9/9/9 w - - 0 1', 'red needs exactly one king'],
    ['rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9 w - - 0 1', 'expected 10 ranks, found 9'],
    ['rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABN w - - 0 1', 'rank 0 does not have 9 files'],
    ['rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNQ w - - 0 1', "unknown piece 'Q'"],
    ['rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR x - - 0 1', "unknown side to move 'x'"],
  ])('rejects the FEN %s: %s, keeping the position', (fen, reason) => {
    const board = new Board();
    expect(board.setFen(fen)).toBe(reason);
    expect(board.fen()).toBe(START_FEN);
  });

  it('scores from the side to move and reads tables from the owner side', () => {
    const board = new Board();
    expect(board.evaluate()).toBe(0);
    board.move(parseMove('h2e2'));
    expect(board.evaluate()).toBe(-(board.material + board.pst));
  });
});
