// What the engine worker does with the page's messages, apart from the worker scope itself.
import { START_FEN } from './board';
import { JsEngine } from './js-engine';
import type { SearchLimits } from './search';

export const WORKER_TABLE_BITS = 20;
const WORKER_DEFAULTS: SearchLimits = { depth: 64, timeMs: 1000, nodes: Infinity, mate: 0 };

export interface SearchRequest {
  type: 'search';
  searchId: number;
  fen: string;
  moves: string[];
  options: { limits?: Partial<SearchLimits>; uci?: Record<string, string> };
}
export type PageMessage = SearchRequest | { type: 'stop' } | { type: 'warmup' };
export type WorkerMessage =
  | { type: 'info'; searchId: number; info: unknown }
  | { type: 'result'; searchId: number; result: unknown }
  | { type: 'error'; searchId: number; message: string };

export function createWorkerCore(post: (message: WorkerMessage) => void) {
  // The worker keeps its own table size whatever the page's Hash option says.
  const engine = new JsEngine(WORKER_TABLE_BITS);
  let current = 0;
  const handle = async (message: PageMessage) => {
    if (message.type === 'stop') {
      engine.stop();
    } else if (message.type === 'warmup') {
      engine.setFen(START_FEN);
      await engine.run({ depth: 3, timeMs: 120, nodes: Infinity, mate: 0 }).catch(() => undefined);
    } else if (message.type === 'search') {
      const { searchId, fen, moves, options } = message;
      current = searchId;
      engine.setFen(fen, moves);
      try {
        const limits = { ...WORKER_DEFAULTS, ...options.limits };
        const result = await engine.run(limits, (info) => {
          if (searchId === current) post({ type: 'info', searchId, info });
        });
        if (searchId === current) post({ type: 'result', searchId, result });
      } catch (error) {
        if (searchId === current) post({ type: 'error', searchId, message: error instanceof Error ? error.message : String(error) });
      }
    }
  };
  return { engine, handle };
}
