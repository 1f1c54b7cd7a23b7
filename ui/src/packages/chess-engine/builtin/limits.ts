// The "go" command: its keywords, the time budget and the search limits they give.
import type { SearchLimits } from './search';
import { MAX_PLY } from './search';

export interface GoCommand {
  searchMoves: string[];
  ponder: boolean;
  infinite: boolean;
  numbers: Partial<Record<(typeof NUMBERS)[number], number>>;
}

const NUMBERS = ['wtime', 'btime', 'winc', 'binc', 'movestogo', 'depth', 'nodes', 'mate', 'movetime'] as const;
const KEYWORDS = new Set<string>(['searchmoves', 'ponder', 'infinite', ...NUMBERS]);

export function parseGo(line: string): GoCommand {
  const words = line.trim().split(/\s+/).slice(1);
  const go: GoCommand = { searchMoves: [], ponder: false, infinite: false, numbers: {} };
  for (let i = 0; i < words.length; i++) {
    const word = words[i];
    if (word === 'ponder') go.ponder = true;
    else if (word === 'infinite') go.infinite = true;
    else if (word === 'searchmoves') {
      while (i + 1 < words.length && !KEYWORDS.has(words[i + 1])) go.searchMoves.push(words[++i]);
    } else if ((NUMBERS as readonly string[]).includes(word)) {
      const value = Number(words[i + 1]);
      if (Number.isFinite(value)) {
        go.numbers[word as (typeof NUMBERS)[number]] = value;
        i++;
      }
    }
  }
  return go;
}

/** The time for this move in ms, or null when the command gives no way to work it out. */
export function timeBudget(go: GoCommand, redToMove: boolean): number | null {
  const n = go.numbers;
  if (n.movetime !== undefined) return Math.max(1, n.movetime);
  const clock = redToMove ? n.wtime : n.btime;
  if (clock === undefined) return null;
  const inc = (redToMove ? n.winc : n.binc) ?? 0;
  const movesToGo = Math.max(1, n.movestogo ?? 30);
  const budget = Math.floor(clock / movesToGo + 0.8 * inc);
  return Math.min(Math.max(budget, 50), Math.max(100, clock - 100));
}

export function searchLimits(go: GoCommand, redToMove: boolean): SearchLimits {
  const n = go.numbers;
  const budget = timeBudget(go, redToMove);
  const depth = go.infinite ? MAX_PLY : n.depth !== undefined ? Math.max(1, Math.min(MAX_PLY, Math.floor(n.depth))) : 15;
  const nodes = n.nodes !== undefined ? Math.max(1, Math.floor(n.nodes)) : Infinity;
  const mate = n.mate !== undefined && n.mate > 0 ? Math.min(Math.floor(n.mate), 32) : 0;
  let timeMs: number;
  if (mate) timeMs = budget ?? 1000;
  else if (go.infinite) timeMs = Infinity;
  else timeMs = budget ?? (n.depth !== undefined ? Infinity : 1000);
  return { depth, timeMs, nodes, mate };
}
