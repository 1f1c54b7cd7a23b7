// Rating a game's moves with the engine: the win-rate loss of the played move against the best,
// in two passes, a newer run or a stop ending the running one between moves.
import type { EngineSearchResult, SearchOptions } from '../packages/chess-engine';
import { positionFen, type Game, type MoveNode } from '../packages/chess-game';

export const MATE_SCORE = 30000;
export type Rating = 'best' | 'excellent' | 'good' | 'inaccuracy' | 'mistake' | 'blunder' | 'slow';
export const RATING_LABELS: Record<Rating, { label: string; badge: string }> = {
  best: { label: '最佳', badge: '★' }, excellent: { label: '优秀', badge: '优' }, good: { label: '良好', badge: '良' },
  inaccuracy: { label: '差', badge: '差' }, mistake: { label: '错误', badge: '×' }, blunder: { label: '败着', badge: '败' },
  slow: { label: '慢', badge: '慢' },
};

const clamp = (v: number) => Math.min(100, Math.max(0, v));
export const winRate = (score: number) => clamp(50 + 50 * (2 / (1 + Math.exp(-0.00368208 * score)) - 1));
export const accuracy = (averageLoss: number) => clamp(103.1668 * Math.exp(-0.04354 * averageLoss) - 3.1669);

export const winRateLoss = (best: number, played: number) => Math.max(0, winRate(best) - winRate(played));

export function rating(best: number, played: number, isBest: boolean): Rating {
  if (isBest) return 'best';
  if (best >= MATE_SCORE && played >= MATE_SCORE) return 'slow';
  const loss = winRateLoss(best, played);
  if (best >= MATE_SCORE || loss >= 15) return 'blunder';
  if (loss >= 10) return 'mistake';
  if (loss >= 5) return 'inaccuracy';
  if (loss >= 1) return 'good';
  return 'excellent';
}

const scoreOf = (result: EngineSearchResult) => {
  const mate = result.score?.mate;
  return mate !== undefined ? { score: Math.sign(mate || -1) * MATE_SCORE, mate } : { score: result.score?.cp ?? 0, mate: undefined };
};

const needsRating = (node: MoveNode) => !node.rating || (Math.abs(node.score ?? 0) >= MATE_SCORE && node.mate == null);

export interface RatingRun {
  search: (fen: string, options: SearchOptions) => Promise<EngineSearchResult>;
  limits: SearchOptions;
  // Moves skipped for this game and those an earlier run left unrated.
  skipped: Set<string>;
  force?: boolean;
  // False once a newer run started or the user stopped.
  current: () => boolean;
  onProgress?: (done: number, total: number) => void;
  // Each move once rated, with its win-rate loss (0 for the best move).
  onRated?: (node: MoveNode, loss: number) => void;
}

// The moves of the tree in order (depth first, main line first), without the root.
function treeOrder(game: Game): MoveNode[] {
  const out: MoveNode[] = [];
  const walk = (id: string) => {
    for (const child of game.node(id).children) {
      out.push(game.node(child));
      walk(child);
    }
  };
  walk(game.rootId);
  return out;
}

async function rateOne(game: Game, node: MoveNode, run: RatingRun) {
  const fen = positionFen(game.positionAfter(node.parentMoveNodeId!));
  const best = await run.search(fen, run.limits);
  const played = node.notation!.slice(0, 4);
  let deciding = best;
  if (best.bestmove?.slice(0, 4) !== played) deciding = await run.search(fen, { ...run.limits, searchmoves: [played] });
  const bestScore = scoreOf(best);
  const playedScore = scoreOf(deciding);
  node.score = -playedScore.score;
  node.mate = playedScore.mate === undefined ? null : -playedScore.mate;
  node.depth = deciding.depth;
  node.time = deciding.time;
  node.rating = rating(bestScore.score, playedScore.score, deciding === best);
  run.onRated?.(node, deciding === best ? 0 : winRateLoss(bestScore.score, playedScore.score));
}

// Answers the moves left unrated; nothing is rated after `current` turns false.
export async function rateMoves(game: Game, run: RatingRun): Promise<string[]> {
  if (run.force) {
    run.skipped.clear();
    for (const node of treeOrder(game)) node.rating = null;
  }
  for (let pass = 0; pass < 2; pass++) {
    const todo = treeOrder(game).filter((n) => needsRating(n) && !run.skipped.has(n.moveNodeId));
    for (const [i, node] of todo.entries()) {
      if (!run.current()) return [];
      run.onProgress?.(i, todo.length);
      await rateOne(game, node, run);
    }
  }
  const unrated = treeOrder(game).filter((n) => needsRating(n) && !run.skipped.has(n.moveNodeId)).map((n) => n.moveNodeId);
  unrated.forEach((id) => run.skipped.add(id));
  return unrated;
}
