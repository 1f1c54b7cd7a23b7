// What the game view does with the bridge's recommendations: shows a book hit with its moves,
// scores the move a book hit played, and the 变招 action that bans the engine's first move.
import type { MoveNode } from '../packages/chess-game';
import { normalise } from '../packages/chess-bridge/analyzer';
import type { AnalysisConfig } from '../packages/chess-bridge/analyzer-options';

export interface ShownRecommendation {
  bestmove: string | null;
  source?: string;
  fen: string;
  moves?: { notation: string; score?: number; enable?: number }[];
  details?: { libraryInfo?: { moveCount: number; source: 'local' | 'cloud' } };
}

export interface BookAnalysis {
  librarySource: 'local' | 'cloud';
  bestmove: string;
  moveCount: number;
  fen: string;
  moves: { notation: string; score: number }[];
}

const BACKFILL_DEPTH = 10;

// Any recommendation other than a xiangqi book hit clears the shown book analysis.
export function bookAnalysisOf(recommendation: ShownRecommendation, jieqi: boolean): BookAnalysis | null {
  const info = recommendation.details?.libraryInfo;
  if (jieqi || recommendation.source !== 'library' || !info || !recommendation.bestmove) return null;
  return {
    librarySource: info.source,
    bestmove: recommendation.bestmove,
    moveCount: info.moveCount,
    fen: recommendation.fen,
    moves: (recommendation.moves ?? []).filter((m) => m.enable !== 0).map((m) => ({ notation: m.notation, score: m.score ?? 0 })),
  };
}

export interface ScoringEngine {
  readonly isIdle: boolean;
  search(fen: string, options: { depth: number }): Promise<{ score?: { cp?: number; mate?: number } | null }>;
}

// A book move has no engine score; an idle engine gives it one at a shallow depth.
export async function scoreBookMove(
  engine: ScoringEngine | null,
  alive: boolean,
  node: MoveNode,
  fen: string,
  config: Pick<AnalysisConfig, 'searchFlags' | 'searchDepth'>,
  warn: (text: string, error: unknown) => void,
) {
  if (!engine || !alive || !engine.isIdle || node.rating) return;
  const depth = config.searchFlags & 1 ? Math.min(config.searchDepth, BACKFILL_DEPTH) : BACKFILL_DEPTH;
  try {
    const found = normalise((await engine.search(fen, { depth })).score);
    if (found.score !== undefined) Object.assign(node, { score: found.score, mate: found.mate ?? null, depth });
  } catch (error) {
    warn('库命中补分失败', error);
  }
}

// 变招: bans the engine's current first move when it is legal and not the only legal move; used
// again, it lifts the ban. Either way the bridge is asked for a new recommendation.
export async function toggleVariation(options: {
  banned: string | null;
  firstMove: string | null;
  legalMoves: string[];
  setBan(move: string | null): void;
  reanalyze(): Promise<unknown>;
  warn: (text: string, error: unknown) => void;
}) {
  const { banned, firstMove, legalMoves } = options;
  if (banned) options.setBan(null);
  else if (firstMove && legalMoves.length > 1 && legalMoves.includes(firstMove.slice(0, 4))) options.setBan(firstMove.slice(0, 4));
  else return;
  try {
    await options.reanalyze();
  } catch (error) {
    options.warn('变招分析失败', error);
  }
}
