// The engine's suggested moves as board arrows: one per analysis line (numbered) when several
// lines are asked for, else the first pv move; only while the shown position is the searched one.
import type { AnalysisLine } from '../packages/chess-engine';

export const ARROW_COLOURS = { red: '#df162ae0', black: '#14db56d9' } as const;

export interface SuggestionArrow {
  from: string;
  to: string;
  colour: string;
  label?: number;
}

const sideToMove = (fen: string) => (fen.split(' ')[1] === 'b' ? 'black' : 'red');
const arrow = (move: string, colour: string, label?: number): SuggestionArrow => ({ from: move.slice(0, 2), to: move.slice(2, 4), colour, label });

export function suggestionArrows(lines: AnalysisLine[], multipv: number, shownFen: string | null, searchFen: string | null): SuggestionArrow[] {
  if (!shownFen || shownFen !== searchFen || !lines.length) return [];
  const colour = ARROW_COLOURS[sideToMove(shownFen)];
  if (multipv > 1) return lines.slice(0, multipv).map((line, i) => arrow(line.move, colour, i + 1));
  return [arrow(lines[0].pv[0] ?? lines[0].move, colour)];
}
