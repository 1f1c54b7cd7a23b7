import GIF from 'gif.js';
import gifWorkerUrl from 'gif.js/dist/gif.worker.js?url';
import { createEngineWorker } from './packages/chess-engine';
import { loadXmlParser } from './packages/chess-manual';
import { icons } from './icons';

// A GIF encoder whose worker script, a bundle of its own, is loaded when the first export starts.
function createGifEncoder(options: { width: number; height: number; quality?: number }): GIF {
  return new GIF({ workers: 2, ...options, workerScript: gifWorkerUrl });
}

// The parts of the interface that are loaded only when a feature first needs them.
export const onDemand = { createGifEncoder, createEngineWorker, loadXmlParser, icons };
export const ON_DEMAND = Symbol('on-demand');
