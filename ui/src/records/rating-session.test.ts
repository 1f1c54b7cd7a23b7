// @vitest-environment happy-dom
import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { EngineSearchResult, SearchOptions } from '../packages/chess-engine';
import { Game } from '../packages/chess-game';
import { XIANGQI_START_FEN } from '../packages/chess-shared';
import { useGameStore } from '../stores/game';
import { useSettingsStore } from '../stores/settings';
import { toast } from '../toast';
import { accuracy, winRate } from './move-rating';
import { ratingState, sideAccuracy, startRating, stopRating } from './rating-session';

const result = (bestmove: string | null, cp: number): EngineSearchResult => ({ bestmove, ponder: null, score: { cp }, depth: 6, time: 10, infos: [] });

// The engine's best move is the first of `best`, at +50; a move it is limited to scores `played`.
function engine(best: string[], played: Record<string, number>, onSearch = () => {}) {
  return vi.fn(async (_fen: string, options: SearchOptions) => {
    onSearch();
    const limited = options.searchmoves?.[0];
    return limited ? result(limited, played[limited]) : result(best.shift() ?? null, 50);
  });
}

let toasts: string[];
beforeEach(() => {
  setActivePinia(createPinia());
  toasts = [];
  vi.spyOn(toast, 'error').mockImplementation((text: string) => void toasts.push(text));
});
afterEach(() => {
  stopRating();
  vi.restoreAllMocks();
});

function shownGame(moves: string[]) {
  const game = new Game(XIANGQI_START_FEN);
  const ids = moves.map((m) => game.play(m).moveNodeId);
  useGameStore().load(game);
  return { game, ids };
}

describe('rating session', () => {
  it('rates every move, shows progress and badges, and gives each side its accuracy', async () => {
    const { game, ids } = shownGame(['h2e2', 'h9g7', 'b0c2']);
    const store = useGameStore();
    const revisions: number[] = [];
    const search = engine(['h2e2', 'h7e7', 'b0c2'], { h9g7: -250 }, () => revisions.push(store.revision));
    await startRating(search, { depth: 6 });
    expect(ids.map((id) => game.node(id).rating)).toEqual(['best', 'blunder', 'best']);
    expect(new Set(revisions).size).toBe(3);
    expect(ratingState).toMatchObject({ running: false, done: 3, total: 3, unrated: [] });
    expect(sideAccuracy(game)).toEqual({ red: accuracy(0), black: accuracy(winRate(50) - winRate(-250)) });
    expect(useSettingsStore().session.skipped).toEqual({ gameId: game.rootId, ids: [] });
  });

  it('ends between moves when stopped, the move under way finishing', async () => {
    const { game, ids } = shownGame(['h2e2', 'h9g7']);
    const search = engine(['h2e2', 'h9g7'], {}, () => stopRating());
    await startRating(search, {});
    expect(ids.map((id) => game.node(id).rating)).toEqual(['best', null]);
    expect(ratingState.running).toBe(false);
  });

  it('says so when the engine ends a search without a move', async () => {
    const { game, ids } = shownGame(['h2e2']);
    await startRating(engine([], {}), {});
    expect(toasts).toEqual(['评分失败：引擎没有给出着法']);
    expect(game.node(ids[0]).rating).toBeNull();
    expect(ratingState.running).toBe(false);
  });

  it('leaves the moves skipped for this game alone until a forced run', async () => {
    const { game, ids } = shownGame(['h2e2', 'h9g7']);
    useSettingsStore().session.skipped = { gameId: game.rootId, ids: [ids[1]] };
    await startRating(engine(['h2e2'], {}), {});
    expect(ids.map((id) => game.node(id).rating)).toEqual(['best', null]);
    await startRating(engine(['h2e2', 'h9g7'], {}), {}, true);
    expect(ids.map((id) => game.node(id).rating)).toEqual(['best', 'best']);
    expect(useSettingsStore().session.skipped).toEqual({ gameId: game.rootId, ids: [] });
  });
});
