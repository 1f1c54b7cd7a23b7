// The built-in engine's worker: it takes `search`, `stop` and `warmup` and answers `info`,
// `result` or `error` for the search it was given.
import { createWorkerCore, type PageMessage } from './builtin/worker-core';

const scope = self as unknown as {
  onmessage: ((e: MessageEvent<PageMessage>) => void) | null;
  postMessage(message: unknown): void;
};

const core = createWorkerCore((message) => scope.postMessage(message));
scope.onmessage = (e) => void core.handle(e.data);
