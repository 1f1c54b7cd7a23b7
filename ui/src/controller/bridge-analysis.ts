// The recommendation of the connected bridge: the engine service as the Analyzer drives it, and the
// analysis settings read from the active time scheme and the library settings.
import { AnalyzerPlugin, type AnalysisConfig, type AnalyzerEngine, type BridgeRuntimeOptions } from '../packages/chess-bridge';
import { EngineStatus, type EngineService } from '../packages/chess-engine';
import type { RuleName } from '../packages/chess-game';

export function analyzerEngine(service: EngineService): AnalyzerEngine {
  return {
    search: (fen, options) => service.search(fen, options) as ReturnType<AnalyzerEngine['search']>,
    stop: () => service.stop(),
    startPonder: (fen, move, options) => service.startPonder(fen, move, options),
    stopPonder: () => service.stopPonder(),
    clearAnalysisData: () => service.clearAnalysisData(),
    get isSearching() {
      return service.status === EngineStatus.SEARCHING;
    },
    get isIdle() {
      return service.status === EngineStatus.IDLE;
    },
    get isPondering() {
      return service.status === EngineStatus.PONDERING;
    },
  };
}

interface AnalysisSources {
  time?: { searchFlags?: number; searchDepth?: number; searchTime?: number };
  engineSearch: { ponderEnabled?: boolean };
  library: { moveSelectionStrategy?: string; maxBookRound?: number | null; cloudTimeout?: number };
}

export function analysisConfig({ time, engineSearch, library }: AnalysisSources): AnalysisConfig {
  return {
    searchFlags: time?.searchFlags ?? 0, searchDepth: time?.searchDepth ?? 18, searchTime: time?.searchTime ?? 0,
    ponderEnabled: !!engineSearch.ponderEnabled, moveSelectionStrategy: library.moveSelectionStrategy ?? 'bestScore',
    maxBookRound: library.maxBookRound ?? null, cloudTimeout: library.cloudTimeout ?? 5000,
  };
}

export function analyzerFactory(gameRule: () => RuleName): NonNullable<BridgeRuntimeOptions['analyzerFactory']> {
  return ({ engineService, rule, getBanMove, bridge, cloudLibraryEnabled }) =>
    new AnalyzerPlugin({
      engineService: analyzerEngine(engineService as EngineService), rule, bridge,
      getBanMove: getBanMove as (() => string | null) | undefined, cloudLibraryEnabled, gameRule,
    });
}
