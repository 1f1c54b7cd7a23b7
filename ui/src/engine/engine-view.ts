// The views' mirror of the engine service: its analysis copied at most every 80 ms, its best move,
// its status, and the error text of a failed switch or search.
import { reactive } from 'vue';
import { EngineStatus, type AnalysisLine, type AnalysisMove, type EngineSearchResult, type EngineService, type InfoRecord, type SearchOptions } from '../packages/chess-engine';

export const COPY_INTERVAL_MS = 80;
export const RUN_FAILED = '引擎运行失败，请更换引擎';

export interface EngineViewState {
  status: EngineStatus;
  engineId: string | null;
  lastInfo: InfoRecord | null;
  infoDetails: InfoRecord[];
  lines: AnalysisLine[];
  moves: AnalysisMove[];
  searchFen: string | null;
  bestMove: string | null;
  lastPonderMove: string | null;
  error: string;
}

export function createEngineView(service: EngineService) {
  const state = reactive<EngineViewState>({
    status: service.status, engineId: service.engineId, lastInfo: null, infoDetails: [], lines: [], moves: [],
    searchFen: null, bestMove: null, lastPonderMove: null, error: '',
  });
  let lastCopy = -Infinity;
  let timer: ReturnType<typeof setTimeout> | undefined;

  function copy() {
    timer = undefined;
    lastCopy = Date.now();
    state.lastInfo = service.lastInfo;
    state.infoDetails = [...service.infoDetails];
    state.lines = [...service.lines];
    state.moves = [...service.moves];
    state.searchFen = service.searchFen;
  }

  service.events.on('analysisInfo', () => {
    if (timer !== undefined) return;
    const wait = lastCopy + COPY_INTERVAL_MS - Date.now();
    if (wait <= 0) copy();
    else timer = setTimeout(copy, wait);
  });
  service.events.on('bestMove', (result) => {
    state.bestMove = result.bestmove;
    state.lastPonderMove = result.ponder;
  });
  service.events.on('statusChange', (status) => {
    state.status = status;
    state.engineId = service.engineId;
  });

  async function guarded<T>(run: () => Promise<T>): Promise<T> {
    try {
      const value = await run();
      state.error = '';
      return value;
    } catch (error) {
      state.error = RUN_FAILED;
      throw error;
    } finally {
      state.engineId = service.engineId;
    }
  }

  return {
    state,
    service,
    switchEngine: (engineId: string) => guarded(() => service.switchEngine(engineId)),
    search: (fen: string, options?: SearchOptions): Promise<EngineSearchResult> => guarded(() => service.search(fen, options)),
  };
}

export type EngineView = ReturnType<typeof createEngineView>;
