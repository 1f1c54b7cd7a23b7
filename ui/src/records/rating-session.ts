// The rating of the shown game: one run at a time, its progress, the win-rate losses of the moves
// it rated (for each side's accuracy), and the moves skipped for the game, kept in the session
// settings so that a later run leaves them alone.
import { reactive } from 'vue';
import type { EngineSearchResult, SearchOptions } from '../packages/chess-engine';
import type { Game } from '../packages/chess-game';
import { useGameStore } from '../stores/game';
import { useSettingsStore } from '../stores/settings';
import { toast } from '../toast';
import { accuracy, rateMoves } from './move-rating';

type Search = (fen: string, options: SearchOptions) => Promise<EngineSearchResult>;
interface SkippedMoves {
  gameId: string;
  ids: string[];
}

export const ratingState = reactive({
  running: false,
  done: 0,
  total: 0,
  // The game the losses and the unrated moves belong to (its root identifier).
  gameId: '',
  losses: {} as Record<string, number>,
  unrated: [] as string[],
});
let generation = 0;

function skippedOf(game: Game): Set<string> {
  const kept = useSettingsStore().session.skipped as SkippedMoves | null;
  return new Set(kept?.gameId === game.rootId ? kept.ids : []);
}

function forGame(game: Game) {
  if (ratingState.gameId === game.rootId) return;
  Object.assign(ratingState, { gameId: game.rootId, losses: {}, unrated: [], done: 0, total: 0 });
}

export async function startRating(search: Search, limits: SearchOptions, force = false): Promise<void> {
  const run = ++generation;
  const store = useGameStore();
  const game = store.game;
  forGame(game);
  const skipped = skippedOf(game);
  const current = () => run === generation && store.game === game;
  Object.assign(ratingState, { running: true, done: 0, total: 0 });
  if (force) ratingState.losses = {};
  try {
    const unrated = await rateMoves(game, {
      // A search that ends without a move (stopped, or the engine failed) rates nothing.
      search: async (fen, options) => {
        const result = await search(fen, options);
        if (!result.bestmove) throw new Error('引擎没有给出着法');
        return result;
      },
      limits, skipped, force, current,
      onProgress: (done, total) => current() && Object.assign(ratingState, { done, total }),
      onRated: (node, loss) => {
        ratingState.losses[node.moveNodeId] = loss;
        ratingState.done++;
        store.show(game);
      },
    });
    if (!current()) return;
    ratingState.unrated = unrated;
    useSettingsStore().session.skipped = { gameId: game.rootId, ids: [...skipped] };
  } catch (error) {
    if (current()) toast.error(`评分失败：${error instanceof Error ? error.message : String(error)}`);
  } finally {
    if (run === generation) ratingState.running = false;
    store.show(store.game);
  }
}

// The running move finishes; nothing after it is rated.
export function stopRating() {
  generation++;
  ratingState.running = false;
}

// Accuracy of each side over the main line's moves rated in this session; null for a side
// without one.
export function sideAccuracy(game: Game): { red: number | null; black: number | null } {
  const losses = { w: [] as number[], b: [] as number[] };
  for (let id = game.node(game.rootId).children[0]; id; id = game.node(id).children[0]) {
    const loss = ratingState.gameId === game.rootId ? ratingState.losses[id] : undefined;
    if (loss !== undefined) losses[game.positionAfter(game.node(id).parentMoveNodeId!).side].push(loss);
  }
  const of = (list: number[]) => (list.length ? accuracy(list.reduce((a, b) => a + b, 0) / list.length) : null);
  return { red: of(losses.w), black: of(losses.b) };
}
