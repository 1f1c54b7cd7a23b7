// The built-in engine's worker: it takes `search`, `stop` and `warmup` and answers `info`,
// `result` or `error` for the search it was given. Until the search is built every search
// ends in an error, so the page falls back to its other engines.
interface SearchMessage {
  type: 'search';
  searchId: number;
}
type PageMessage = SearchMessage | { type: 'stop' } | { type: 'warmup' };

const scope = self as unknown as {
  onmessage: ((e: MessageEvent<PageMessage>) => void) | null;
  postMessage(message: unknown): void;
};

scope.onmessage = (e) => {
  if (e.data.type === 'search') {
    scope.postMessage({ type: 'error', searchId: e.data.searchId, message: '内置引擎不可用' });
  }
};
