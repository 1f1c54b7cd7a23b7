export * from './status';
export { createEngineWorker } from './worker-client';
export * from './builtin';
export * from './front';
