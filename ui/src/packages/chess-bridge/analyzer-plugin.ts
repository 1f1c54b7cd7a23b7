// The recommendation as the bridge runs it: the bridge's game seen the way the Analyzer reads it,
// recommendations handed back to the bridge, and no book asked in Jieqi.
import { toChinese } from '../chess-shared';
import { gameStatus, playMove, positionFen, queryForbiddenMoves, type Game, type RuleName, type Variant } from '../chess-game';
import { Analyzer, type AnalyzerEngine, type AnalyzerGame, type BookService, type MoveRecommendation } from './analyzer';
import type { AnalysisConfig } from './analyzer-options';
import type { BridgeContext, Recommendation } from './bridge-plugin';
import type { BridgeAnalyzer } from './bridge-service';
import type { SyncEvent } from './sync-types';

export interface AnalyzerPluginOptions {
  engineService: AnalyzerEngine;
  rule: Variant;
  bridge: { offerRecommendation(recommendation: Recommendation): void };
  getBanMove?: () => string | null;
  localLibraryService?: BookService | null;
  cloudLibraryService?: BookService | null;
  cloudLibraryEnabled?: () => boolean;
  // The repetition rules of xiangqi games; Jieqi has its own.
  gameRule?: () => RuleName;
  random?: () => number;
  now?: () => number;
  onCacheCleared?: () => void;
}

// What the interface hands the bridge as its `analysis`: the engine use, the search and library
// settings and the active time scheme.
export interface AnalysisSettings {
  engineUse?: string;
  engineSearch?: { ponderEnabled?: boolean };
  library?: { moveSelectionStrategy?: string; maxBookRound?: number | null; cloudTimeout?: number };
  time?: { searchFlags: number; searchDepth: number; searchTime: number };
}

// Pondering only while the engine plays the game; without a time scheme there is nothing to analyse.
export function analysisConfigOf(settings: AnalysisSettings | null | undefined): AnalysisConfig | null {
  const time = settings?.time;
  if (!time) return null;
  const library = settings.library ?? {};
  return {
    searchFlags: time.searchFlags,
    searchDepth: time.searchDepth,
    searchTime: time.searchTime,
    ponderEnabled: settings.engineUse === 'game' && !!settings.engineSearch?.ponderEnabled,
    moveSelectionStrategy: library.moveSelectionStrategy ?? 'bestScore',
    maxBookRound: library.maxBookRound === undefined ? 50 : library.maxBookRound,
    cloudTimeout: library.cloudTimeout ?? 5000,
  };
}

export function analyzerGame(game: Game, context: BridgeContext, variant: Variant, rule: RuleName): AnalyzerGame {
  const position = game.position;
  const line = game.line();
  return {
    fen: positionFen(position),
    ply: line.length,
    legalMoves: game.legalMoveTexts(),
    jieqi: variant === 'jieqi',
    myTurn: position.side === context.myColor,
    over: gameStatus(position).over,
    autoPlay: !!context.config.autoClick,
    forbidden(move) {
      const answer = queryForbiddenMoves(game, move, rule);
      if (!answer.forbiddenMoves.length) return null;
      return { code: String(answer.code), forbiddenMoves: answer.forbiddenMoves, warning: !!answer.result?.warning };
    },
    notation: (move) => toChinese(position.board, move),
    after(moves) {
      try {
        return positionFen(moves.reduce((at, move) => playMove(at, move).position, position));
      } catch {
        return null;
      }
    },
    moves: line.map((node) => ({ fen: positionFen(game.positionAfter(node.moveNodeId)), score: node.score ?? undefined })),
    setMoveScore(index, score, mate) {
      Object.assign(line[index], { score, mate: mate ?? null });
    },
  };
}

export class AnalyzerPlugin implements BridgeAnalyzer {
  readonly name = 'Analyzer';
  readonly analyzer: Analyzer;
  private context: BridgeContext | null = null;

  constructor(private readonly options: AnalyzerPluginOptions) {
    const jieqi = options.rule === 'jieqi';
    const cloudOn = () => !jieqi && (options.cloudLibraryEnabled?.() ?? true);
    this.analyzer = new Analyzer({
      engineService: options.engineService,
      localLibraryService: jieqi ? null : options.localLibraryService,
      // Read on every lookup, so turning the cloud library off takes effect at the next position.
      get cloudLibraryService() {
        return cloudOn() ? options.cloudLibraryService : null;
      },
      config: () => analysisConfigOf(this.context?.config.analysis as AnalysisSettings | undefined),
      emit: (_event, recommendation) => options.bridge.offerRecommendation(asBridgeRecommendation(recommendation)),
      random: options.random,
      now: options.now,
      onCacheCleared: options.onCacheCleared,
      timingOn: () => !!this.context?.config.perf?.enabled,
    });
    if (options.getBanMove) this.analyzer.setBanMoveProvider(options.getBanMove);
  }

  private view(game: Game, context: BridgeContext) {
    const rule = this.options.rule === 'jieqi' ? 'jieqi' : (this.options.gameRule?.() ?? 'tencent');
    return analyzerGame(game, context, this.options.rule, rule);
  }

  onStart(context: BridgeContext) {
    this.context = context;
    this.analyzer.onStart();
  }

  onSync(context: BridgeContext, event: SyncEvent) {
    this.context = context;
    if ((event.event !== 'newGame' && event.event !== 'move') || !context.game) return;
    return this.analyzer.onSync(this.view(context.game, context), event.event);
  }

  // A stalled turn, an engine restart or the end of spectating: the current position afresh.
  analyze(game: Game) {
    if (!this.context) return;
    return this.analyzer.analyzeCurrent(this.view(game, this.context));
  }

  reanalyze(game: Game) {
    if (!this.context) return Promise.resolve(null);
    return this.analyzer.reanalyze(this.view(game, this.context));
  }

  isAnalyzing(fen: string) {
    const state = this.analyzer.getAnalysisState();
    return state.active && state.fen === fen;
  }

  onStop() {
    return this.analyzer.onStop();
  }
}

const asBridgeRecommendation = (recommendation: Partial<MoveRecommendation> & { fen: string }) =>
  ({ ...recommendation, move: recommendation.bestmove ?? '' }) as Recommendation;
