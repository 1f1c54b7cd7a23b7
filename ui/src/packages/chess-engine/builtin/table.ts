// The transposition table: 2^bits entries held in typed arrays, about 16 bytes each.
export const EXACT = 1;
export const LOWER = 2;
export const UPPER = 3;
export const MATE_BOUND = 29872;
const MAX_GENERATION = 250;

export const clampBits = (bits: number) => Math.max(10, Math.min(24, Math.floor(bits)));
/** Table size for a `Hash` value in MB: min(value, 64) MB, 16 when it is not a number. */
export function bitsForMegabytes(value: string | number): number {
  const mb = Number(value);
  const size = Number.isFinite(mb) && mb > 0 ? Math.min(mb, 64) : 16;
  return clampBits(Math.log2((size * 1024 * 1024) / 16));
}

export class TranspositionTable {
  bits = 0;
  private mask = 0;
  private keys = new Uint32Array(0);
  private scores = new Int16Array(0);
  private depths = new Uint8Array(0);
  private flags = new Uint8Array(0);
  private moves = new Uint32Array(0);
  private generations = new Uint8Array(0);
  generation = 1;

  constructor(bits = 20) {
    this.resize(bits);
  }

  get size() {
    return this.mask + 1;
  }

  resize(bits: number) {
    this.bits = clampBits(bits);
    const size = 1 << this.bits;
    this.mask = size - 1;
    this.keys = new Uint32Array(size);
    this.scores = new Int16Array(size);
    this.depths = new Uint8Array(size);
    this.flags = new Uint8Array(size);
    this.moves = new Uint32Array(size);
    this.generations = new Uint8Array(size);
    this.generation = 1;
  }

  clear() {
    this.flags.fill(0);
    this.generations.fill(0);
    this.generation = 1;
  }

  /** A new search: the generation advances, and after the last one the table starts empty. */
  nextGeneration() {
    if (this.generation >= MAX_GENERATION) this.clear();
    else this.generation++;
  }

  /** Index of the entry holding key, or -1. */
  probe(key: number): number {
    const i = key & this.mask;
    return this.flags[i] && this.keys[i] === key ? i : -1;
  }

  move(i: number) {
    return this.moves[i];
  }
  depth(i: number) {
    return this.depths[i];
  }
  flag(i: number) {
    return this.flags[i];
  }
  /** The stored score seen from a node at ply. */
  score(i: number, ply: number) {
    const s = this.scores[i];
    return s > MATE_BOUND ? s - ply : s < -MATE_BOUND ? s + ply : s;
  }

  store(key: number, depth: number, score: number, flag: number, move: number, ply: number) {
    const i = key & this.mask;
    if (this.flags[i] && this.keys[i] === key && this.generations[i] === this.generation && this.depths[i] > depth) return;
    this.keys[i] = key;
    this.scores[i] = score > MATE_BOUND ? score + ply : score < -MATE_BOUND ? score - ply : score;
    this.depths[i] = Math.max(0, depth);
    this.flags[i] = flag;
    this.moves[i] = move;
    this.generations[i] = this.generation;
  }
}
