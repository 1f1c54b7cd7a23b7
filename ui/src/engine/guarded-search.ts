// The rule-guarded search: a best move that the game rules forbid is searched again without the
// moves it makes forbidden, at most twice; a Jieqi game takes the first result.
import type { EngineSearchResult, SearchOptions } from '../packages/chess-engine';
import { createLogger } from '../packages/chess-shared';

export const MAX_RESEARCHES = 2;
const log = createLogger('Engine');

export interface GuardedGame {
  jieqi: boolean;
  fen: string;
  legalMoves: string[];
  // The rules' answer for a candidate move; null when it forbids nothing.
  forbiddenMoves(move: string): { code: string; forbiddenMoves: string[] } | null;
  // Whether the game's position is still the one searched.
  unchanged(): boolean;
}

type Search = (fen: string, options: SearchOptions) => Promise<EngineSearchResult>;

// Resolves to null when the position changed during a search.
export async function guardedSearch(
  search: Search,
  game: GuardedGame,
  options: SearchOptions,
  banned: string | null = null,
): Promise<EngineSearchResult | null> {
  const excluded = new Set(banned ? [banned] : []);
  const allowed = () => game.legalMoves.filter((m) => !excluded.has(m));
  let result = await search(game.fen, excluded.size ? { ...options, searchmoves: allowed() } : options);
  if (!game.unchanged()) return null;
  if (game.jieqi) return result;
  for (let round = 0; round < MAX_RESEARCHES && result.bestmove; round++) {
    const forbidden = game.forbiddenMoves(result.bestmove);
    if (!forbidden?.forbiddenMoves.length) break;
    log.info(`棋规禁手 ${forbidden.forbiddenMoves.join('、')}（${forbidden.code}），重搜`);
    forbidden.forbiddenMoves.forEach((m) => excluded.add(m));
    const rest = allowed();
    if (!rest.length) break;
    result = await search(game.fen, { ...options, searchmoves: rest });
    if (!game.unchanged()) return null;
  }
  return result;
}
