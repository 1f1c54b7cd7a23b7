// The search options of a bridge position: the time scheme's limits, an automatic move time that
// shrinks when the game is decided or the board is bare, and the moves left after exclusions.
export const DEFAULT_DEPTH = 18;
export const MATE_SCORE = 30000;
export const AHEAD_SCORE = 300;
const MIN_AUTO_TIME_MS = 100;

export interface AnalysisConfig {
  searchFlags: number;
  searchDepth: number;
  searchTime: number;
  ponderEnabled: boolean;
  moveSelectionStrategy: 'bestScore' | 'randomTop' | 'random' | string;
  maxBookRound: number | null;
  cloudTimeout: number;
}

export interface AnalyzeOptions {
  ply?: number;
  legalMoves?: string[];
  maxBookRound?: number | null;
  cloudTimeout?: number;
  depth?: number;
  movetime?: number;
  searchmoves?: string[];
}

export function timeFactor(lastScore: number | null): number {
  const size = Math.abs(lastScore ?? 0);
  if (size >= MATE_SCORE) return 0.5;
  if (size >= AHEAD_SCORE) return 0.6;
  return 1;
}

// Rooks, knights, cannons and hidden pieces of both sides on the board.
export function materialFactor(fen: string): number {
  const count = [...(fen.split(' ')[0] ?? '')].filter((c) => 'rncRNCXx'.includes(c)).length;
  if (count >= 6) return 1;
  if (count >= 3) return 0.7;
  return 0.5;
}

export function buildOptions(
  config: AnalysisConfig,
  game: { ply: number; legalMoves: string[]; fen: string },
  lastScore: number | null,
  excluded: Iterable<string>,
): AnalyzeOptions {
  const options: AnalyzeOptions = {
    ply: game.ply, legalMoves: game.legalMoves, maxBookRound: config.maxBookRound, cloudTimeout: config.cloudTimeout,
  };
  if (config.searchFlags & 1) options.depth = config.searchDepth;
  if (config.searchFlags & 2) {
    options.movetime = config.searchFlags & 4
      ? Math.max(MIN_AUTO_TIME_MS, Math.round(config.searchTime * timeFactor(lastScore) * materialFactor(game.fen)))
      : config.searchTime;
  }
  if (options.depth === undefined && options.movetime === undefined) options.depth = DEFAULT_DEPTH;
  const banned = new Set([...excluded].map((m) => m.slice(0, 4)));
  if (banned.size) {
    const rest = game.legalMoves.map((m) => m.slice(0, 4)).filter((m) => !banned.has(m));
    if (rest.length) options.searchmoves = rest;
  }
  return options;
}
