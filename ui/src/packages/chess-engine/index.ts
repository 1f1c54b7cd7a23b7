export * from './status';
export { createEngineWorker } from './worker-client';
