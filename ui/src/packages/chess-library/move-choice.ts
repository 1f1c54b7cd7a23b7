// Picking the move to play among a position's book moves.
import type { MoveSelectionStrategy } from './index';

export interface ScoredBookMove {
  notation: string;
  score?: number;
  enable?: number | boolean;
}

export const isEnabled = (move: ScoredBookMove) => move.enable !== 0 && move.enable !== false;

// Array.sort is stable, so equal scores keep the book's order.
export const byScore = <T extends ScoredBookMove>(moves: T[]) =>
  [...moves].sort((a, b) => (b.score ?? 0) - (a.score ?? 0));

export function chooseBookMove<T extends ScoredBookMove>(
  moves: T[],
  strategy: MoveSelectionStrategy | string = 'bestScore',
  allowed?: readonly string[] | null,
  random: () => number = Math.random,
): T | null {
  const playable = moves.filter((m) => isEnabled(m) && (!allowed || allowed.includes(m.notation)));
  if (!playable.length) return null;
  const pickAmong = (list: T[]) => list[Math.min(list.length - 1, Math.floor(random() * list.length))];
  if (strategy === 'random') return pickAmong(playable);
  const sorted = byScore(playable);
  return strategy === 'randomTop' ? pickAmong(sorted.slice(0, 3)) : sorted[0];
}
