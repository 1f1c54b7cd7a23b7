// The analysis lines of a search: one per first move, the best record of each, best line first.
import type { InfoRecord } from './responses';

export interface AnalysisLine {
  move: string;
  pv: string[];
  score: number;
  mate?: number;
  depth: number;
  nodes?: number;
  time?: number;
}

export interface AnalysisMove {
  notation: string;
  fen: string | null;
  score: number;
  mate?: number;
  depth: number;
  nodes?: number;
  time?: number;
}

const numberOf = (value: unknown): number | undefined => (typeof value === 'number' ? value : undefined);

// A later record of the same depth and pv replaces the earlier one in place.
export function upsertDetail(details: InfoRecord[], info: InfoRecord): InfoRecord[] {
  const at = details.findIndex((d) => d.depth === info.depth && d.pv === info.pv);
  if (at < 0) return [...details, info];
  const next = [...details];
  next[at] = info;
  return next;
}

// Winning mates, shortest first; then centipawns, highest first; then losing mates, longest first.
function rank(line: AnalysisLine): [number, number] {
  if (line.mate !== undefined && line.mate > 0) return [0, line.mate];
  if (line.mate !== undefined) return [2, line.mate];
  return [1, -line.score];
}

export function compareLines(a: AnalysisLine, b: AnalysisLine): number {
  const [ca, va] = rank(a);
  const [cb, vb] = rank(b);
  return ca - cb || va - vb;
}

// Which of two records of one first move is kept: any mate beats centipawns.
function better(a: AnalysisLine, b: AnalysisLine): boolean {
  if (a.mate !== undefined && b.mate === undefined) return true;
  if (a.mate === undefined && b.mate !== undefined) return false;
  if (a.mate !== undefined && b.mate !== undefined) {
    // The shorter winning mate, the longer losing one: the lower number either way.
    const winA = a.mate > 0;
    return winA === b.mate > 0 ? a.mate < b.mate : winA;
  }
  return a.score > b.score;
}

function lineOf(info: InfoRecord): AnalysisLine | null {
  const depth = numberOf(info.depth) ?? 0;
  if (depth <= 0 || !info.pv) return null;
  const pv = info.pv.split(/\s+/).filter(Boolean);
  if (!pv.length) return null;
  const line: AnalysisLine = { move: pv[0], pv, score: info.score?.cp ?? 0, depth };
  if (info.score?.mate !== undefined) line.mate = info.score.mate;
  const nodes = numberOf(info.nodes);
  const time = numberOf(info.time);
  if (nodes !== undefined) line.nodes = nodes;
  if (time !== undefined) line.time = time;
  return line;
}

export function buildLines(details: InfoRecord[]): AnalysisLine[] {
  const byMove = new Map<string, AnalysisLine>();
  for (const info of details) {
    const line = lineOf(info);
    if (!line) continue;
    const kept = byMove.get(line.move);
    if (!kept || better(line, kept)) byMove.set(line.move, line);
  }
  return [...byMove.values()].sort(compareLines);
}

export function linesToMoves(lines: AnalysisLine[], fen: string | null): AnalysisMove[] {
  return lines.map(({ move, score, mate, depth, nodes, time }) => ({ notation: move, fen, score, mate, depth, nodes, time }));
}
