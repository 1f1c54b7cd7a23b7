// The page's side of the engine worker: one search at a time by `searchId`, a stop that settles a
// silent worker after 250 ms, and a fallback signal when the worker cannot start.
import type { SearchInfo, SearchLimits, SearchResult } from './search';
import type { PageMessage, WorkerMessage } from './worker-core';

export interface WorkerLike {
  postMessage(message: PageMessage): void;
  terminate(): void;
  onmessage: ((e: { data: WorkerMessage }) => void) | null;
  onerror: ((e: unknown) => void) | null;
}
export type WorkerFactory = () => WorkerLike;

export const STOP_GRACE_MS = 250;
/** Raised when the worker never started: the caller searches in the page instead. */
export class WorkerStartError extends Error {}

const emptyAborted = (): SearchResult => ({ bestMove: null, score: 0, depth: 0, pv: [], nodes: 0, ms: 0, aborted: true });

interface Pending {
  searchId: number;
  resolve(result: SearchResult): void;
  reject(error: Error): void;
  onInfo?: (info: SearchInfo) => void;
  last: SearchInfo | null;
  stopTimer?: ReturnType<typeof setTimeout>;
}

export class WorkerRunner {
  private worker: WorkerLike | null = null;
  private started = false;
  private searchId = 0;
  private pending: Pending | null = null;

  constructor(private create: WorkerFactory) {}

  private ensure(): WorkerLike {
    if (this.worker) return this.worker;
    let worker: WorkerLike;
    try {
      worker = this.create();
    } catch (cause) {
      throw new Error('JS engine worker 创建失败', { cause });
    }
    this.started = false;
    worker.onmessage = (e) => this.receive(worker, e.data);
    worker.onerror = () => this.died(worker);
    this.worker = worker;
    // The first real search then finds the worker's code compiled and its tables built.
    worker.postMessage({ type: 'warmup' });
    return worker;
  }

  search(fen: string, moves: string[], limits: SearchLimits, uci: Record<string, string>, onInfo?: (info: SearchInfo) => void) {
    const worker = this.ensure();
    this.settle(emptyAborted());
    const searchId = ++this.searchId;
    return new Promise<SearchResult>((resolve, reject) => {
      this.pending = { searchId, resolve, reject, onInfo, last: null };
      worker.postMessage({ type: 'search', searchId, fen, moves, options: { limits, uci } });
    });
  }

  /** Asks the worker to stop; a worker silent for 250 ms is given up and its search settled. */
  stop() {
    const pending = this.pending;
    if (!pending || !this.worker) return;
    this.worker.postMessage({ type: 'stop' });
    if (pending.stopTimer) return;
    pending.stopTimer = setTimeout(() => {
      if (this.pending !== pending) return;
      this.settle(pending.last ? { ...pending.last, aborted: true } : emptyAborted());
      this.terminate();
    }, STOP_GRACE_MS);
  }

  /** Ends the running search at once as aborted; its later messages are ignored. */
  cancel() {
    if (this.pending && this.worker) this.worker.postMessage({ type: 'stop' });
    this.settle(emptyAborted());
  }

  terminate() {
    this.worker?.terminate();
    this.worker = null;
  }

  private settle(result: SearchResult | null, error?: Error) {
    const pending = this.pending;
    if (!pending) return;
    clearTimeout(pending.stopTimer);
    this.pending = null;
    if (error) pending.reject(error);
    else if (result) pending.resolve(result);
  }

  private receive(worker: WorkerLike, message: WorkerMessage) {
    if (worker !== this.worker) return;
    this.started = true;
    const pending = this.pending;
    if (!pending || message.searchId !== pending.searchId) return;
    if (message.type === 'info') {
      pending.last = message.info as SearchInfo;
      pending.onInfo?.(pending.last);
    } else if (message.type === 'result') {
      this.settle(message.result as SearchResult);
    } else {
      this.settle(null, new Error(message.message));
    }
  }

  private died(worker: WorkerLike) {
    if (worker !== this.worker) return;
    const started = this.started;
    this.terminate();
    this.settle(null, started ? new Error('JS engine worker 异常退出') : new WorkerStartError('内置引擎 Worker 启动失败'));
  }
}
