// Benchmark of the built-in engine: fixed-depth searches of the start and two middle games, in
// this thread and in a worker thread; prints nodes, time and nodes per second.
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';
import { bundleModule } from './bundle-module.mjs';

const bundle = () => bundleModule('src/packages/chess-engine/builtin/bench-run.ts', 'bench.mjs');

function print(where, figures) {
  for (const f of figures) {
    const nps = Math.round((f.nodes * 1000) / f.ms);
    console.log(`${where.padEnd(7)} ${f.name.padEnd(14)} nodes ${String(f.nodes).padStart(9)}  time ${f.ms.toFixed(0).padStart(6)} ms  nps ${String(nps).padStart(8)}  bestmove ${f.bestMove}`);
  }
}

if (isMainThread) {
  const out = await bundle();
  try {
    const { runBench } = await import(pathToFileURL(join(out, 'bench.mjs')).href);
    print('page', await runBench());
    const figures = await new Promise((resolve, reject) => {
      const worker = new Worker(fileURLToPath(import.meta.url), { workerData: out });
      worker.once('message', resolve);
      worker.once('error', reject);
    });
    print('worker', figures);
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
} else {
  const { runBench } = await import(pathToFileURL(join(workerData, 'bench.mjs')).href);
  parentPort.postMessage(await runBench());
}
