// The key table of the book format: 14 pieces × 256 squares of the 16 × 16 board, and the side value.
// Only the first entries are known so far; the rest is a fixed stand-in (a splitmix64 stream from a
// constant seed) until the full table of the published books is supplied. Test books are built with
// this same module, so their keys agree with the lookups.
const MASK = (1n << 64n) - 1n;
const KNOWN = [0x7130b4bd8f138026n, 0x451a5f875056ae15n, 0x9023211db6e216ddn];
const STAND_IN_SEED = 0x2545f4914f6cdd1dn;

function splitmix64(count: number, seed: bigint): bigint[] {
  const values: bigint[] = [];
  let state = seed;
  for (let i = 0; i < count; i++) {
    state = (state + 0x9e3779b97f4a7c15n) & MASK;
    let z = state;
    z = ((z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n) & MASK;
    z = ((z ^ (z >> 27n)) * 0x94d049bb133111ebn) & MASK;
    values.push(z ^ (z >> 31n));
  }
  return values;
}

export const BOOK_KEY_TABLE: readonly bigint[] = KNOWN.concat(splitmix64(14 * 256 - KNOWN.length, STAND_IN_SEED));
export const BOOK_SIDE_KEY = 0xa0ce2af90c452f58n;
