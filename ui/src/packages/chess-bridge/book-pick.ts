// Which book move is played: enabled entries that are allowed moves, picked by the strategy.
export interface BookEntry {
  notation: string;
  score?: number;
  enable?: number;
  mirrored?: boolean;
  [member: string]: unknown;
}

export type Random = () => number;
const TOP = 3;

export function pickBookMove(entries: BookEntry[], allowed: string[], strategy: string, random: Random): BookEntry | null {
  const usable = entries.filter((e) => e.enable !== 0 && allowed.includes(e.notation));
  if (!usable.length) return null;
  if (strategy === 'random') return usable[Math.floor(random() * usable.length)];
  // A stable sort keeps the book's order among equal scores.
  const best = [...usable].sort((a, b) => (b.score ?? 0) - (a.score ?? 0));
  if (strategy === 'randomTop') {
    const top = best.slice(0, TOP);
    return top[Math.floor(random() * top.length)];
  }
  return best[0];
}
