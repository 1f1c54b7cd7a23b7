export { Board, START_FEN } from './board';
export { moveText, parseMove } from './geometry';
export { JsEngine } from './js-engine';
export type { SearchInfo, SearchLimits, SearchResult } from './search';
export { BUILTIN_ENGINE_NAME, BuiltinUciEngine, type UciEngineOptions } from './uci';
export type { WorkerFactory, WorkerLike } from './worker-runner';
