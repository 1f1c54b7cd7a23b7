// The Jieqi pool of still hidden identities, per piece letter (upper case red, lower case black).
import type { Side } from './pieces';

export type Pool = Record<string, number>;

export const POOL_ORDER = ['R', 'A', 'C', 'P', 'N', 'B', 'r', 'a', 'c', 'p', 'n', 'b'];
const FULL: Record<string, number> = { R: 2, N: 2, B: 2, A: 2, C: 2, P: 5 };

export const fullCount = (letter: string) => FULL[letter.toUpperCase()] ?? 0;

export function fullPool(): Pool {
  return Object.fromEntries(POOL_ORDER.map((l) => [l, fullCount(l)]));
}

export function sideTotal(pool: Pool, side: Side): number {
  return Object.entries(pool).reduce((n, [l, c]) => n + ((l === l.toUpperCase()) === (side === 'w') ? c : 0), 0);
}

// Reads a pool text; null when it is not valid.
export function parsePool(text: string): Pool | null {
  if (text === '-') return {};
  if (!/^([RACPNBracpnb]\d+)+$/.test(text)) return null;
  const pool: Pool = {};
  for (const [, letter, digits] of text.matchAll(/([A-Za-z])(\d+)/g)) {
    const count = Number(digits);
    if (letter in pool || count < 1 || count > fullCount(letter)) return null;
    pool[letter] = count;
  }
  return pool;
}

export function poolText(pool: Pool): string {
  const text = POOL_ORDER.filter((l) => (pool[l] ?? 0) > 0).map((l) => `${l}${pool[l]}`).join('');
  return text || '-';
}
