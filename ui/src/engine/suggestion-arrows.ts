// The engine's suggested moves as board arrows: one per analysis line (numbered) when several
// lines are asked for, else the first pv move; only while the shown position is the searched one.
// The board draws them in the colour of the side to move.
import type { AnalysisLine } from '../packages/chess-engine';
import { parseIccs } from '../packages/chess-shared';
import type { Arrow } from '../packages/chess-ui';

const sideToMove = (fen: string): Arrow['side'] => (fen.split(' ')[1] === 'b' ? 'b' : 'w');

function arrow(move: string, side: Arrow['side'], label?: number): Arrow {
  const { from, to } = parseIccs(move.slice(0, 4));
  return label === undefined ? { from, to, side } : { from, to, side, label: String(label) };
}

export function suggestionArrows(lines: AnalysisLine[], multipv: number, shownFen: string | null, searchFen: string | null): Arrow[] {
  if (!shownFen || shownFen !== searchFen || !lines.length) return [];
  const side = sideToMove(shownFen);
  if (multipv > 1) return lines.slice(0, multipv).map((line, i) => arrow(line.move, side, i + 1));
  return [arrow(lines[0].pv[0] ?? lines[0].move, side)];
}
