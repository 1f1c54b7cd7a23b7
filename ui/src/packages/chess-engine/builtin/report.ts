// The UCI lines that report a search.
import { MATE_BOUND } from './table';
import type { Iteration, SearchResult } from './search';

export function scoreText(score: number | undefined, mateIn?: number): string {
  if (score === undefined) return 'cp 0';
  if (mateIn) return `mate ${mateIn}`;
  if (score > MATE_BOUND) return `mate ${Math.ceil((30000 - score) / 2)}`;
  if (score < -MATE_BOUND) return `mate -${Math.ceil((30000 + score) / 2)}`;
  return `cp ${score}`;
}

export interface Reported {
  depth: number;
  score?: number;
  nodes: number;
  ms: number;
  pv: string[];
  mateIn?: number;
}

export function infoLine(r: Reported): string {
  const nps = r.ms > 0 ? Math.round((r.nodes * 1000) / r.ms) : r.nodes * 1000;
  const pv = r.pv.length ? ` pv ${r.pv.join(' ')}` : '';
  return (
    `info depth ${r.depth} seldepth ${r.depth} multipv 1 score ${scoreText(r.score, r.mateIn)}` +
    ` nodes ${r.nodes} nps ${nps} tbhits 0 time ${r.ms}${pv}`
  );
}

export function iterationLine(it: Iteration): string {
  return `info depth ${it.depth} score ${scoreText(it.score)} nodes ${it.nodes} time ${it.ms}`;
}

/** The closing lines of a search: listed iterations when none were reported, the final info, bestmove. */
export function resultLines(result: SearchResult, reportedAny: boolean): string[] {
  const lines = reportedAny ? [] : (result.iterations ?? []).map(iterationLine);
  const depth = result.mate && result.mateIn ? 2 * result.mateIn - 1 : result.depth;
  lines.push(infoLine({ ...result, depth, mateIn: result.mate ? result.mateIn : undefined }));
  const move = result.bestMove ?? result.pv[0] ?? '0000';
  lines.push(`bestmove ${move}${result.pv.length > 1 ? ` ponder ${result.pv[1]}` : ''}`);
  return lines;
}
