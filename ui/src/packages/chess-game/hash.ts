// 64-bit position hashes: Zobrist keys per piece letter and cell from a fixed seed, in unsigned
// 64-bit arithmetic (BigInt). The position hash includes the side to move, the board hash not.
import { placementText, poolText, type Board } from '../chess-shared';
import type { Position } from './position';

const MASK = (1n << 64n) - 1n;
const LETTERS = 'KABNRCPkabnrcpXx';

// splitmix64, so the keys are the same in every build.
export function* splitmix64(seed: bigint): Generator<bigint> {
  let state = seed & MASK;
  for (;;) {
    state = (state + 0x9e3779b97f4a7c15n) & MASK;
    let z = state;
    z = ((z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n) & MASK;
    z = ((z ^ (z >> 27n)) * 0x94d049bb133111ebn) & MASK;
    yield z ^ (z >> 31n);
  }
}

const keys = splitmix64(0x746f6c76616e65n);
const PIECE_KEYS: bigint[][] = [...LETTERS].map(() => Array.from({ length: 90 }, () => keys.next().value as bigint));
const BLACK_TO_MOVE: bigint = keys.next().value as bigint;

export function boardHash(board: Board): bigint {
  let hash = 0n;
  board.forEach((piece, cell) => {
    if (piece) hash ^= PIECE_KEYS[LETTERS.indexOf(piece)][cell];
  });
  return hash;
}

export function positionHash(position: Pick<Position, 'board' | 'side'>): bigint {
  const hash = boardHash(position.board);
  return position.side === 'b' ? hash ^ BLACK_TO_MOVE : hash;
}

export const hashText = (hash: bigint) => hash.toString(16).padStart(16, '0');

// The key of a position for repetitions: placement, side and pool.
export function repetitionKey(position: Pick<Position, 'board' | 'side' | 'pool'>): string {
  return `${placementText(position.board)} ${position.side} ${poolText(position.pool)}`;
}
