// Cost of one frame in the interface for the feature texts of a capture (the same 3605 characters at
// any window size, e.g. 1920 × 1080): a still frame, and a changed frame that the local search
// explains with detail samples. Prints the median and the 95th percentile.
import { bench, describe } from 'vitest';
import { placementText, XIANGQI_START_FEN } from '../chess-shared';
import { Game } from '../chess-game';
import { detailText, featureText } from '../../../tests/fake-native/cell-samples';
import { FastPathRecognizer } from './fast-path';

const quiet = { info() {}, warn() {}, error() {} };
const game = new Game(XIANGQI_START_FEN, { variant: 'xq' });
for (const move of ['h2e2', 'h9g7', 'h0g2', 'i9h9', 'i0h0', 'b9c7']) game.play(move);
const board = game.position.board;
const after = new Game(placementText(board) + ' w', { variant: 'xq' });
after.play('h0h6');
const texts = { still: featureText(board), changed: featureText(after.position.board) };
let shown = board;

async function setUp() {
  let clock = 0;
  const recognizer = new FastPathRecognizer({
    logger: quiet,
    now: () => (clock += 1),
    full: async (fingerprint) => ({ fen: placementText(board) + ' w', board: { left: 0, top: 0, gridWidth: 60, gridHeight: 60 }, boardDetected: true, fingerprint }),
    features: async (_, cells) => detailText(shown, cells),
  });
  const context = { config: { recognizeMode: 'fast' }, game, myColor: 'w' as const };
  await recognizer.recognize({ fingerprint: texts.still }, context);
  const outcome = await recognizer.recognize({ fingerprint: texts.still }, context);
  recognizer.commit(outcome);
  await recognizer.learned();
  shown = after.position.board;
  return { recognizer, context };
}

const rig = await setUp();
const times: Record<string, number[]> = { still: [], changed: [] };
const percentile = (sorted: number[], p: number) => sorted[Math.max(0, Math.ceil(sorted.length * p) - 1)];

function report(name: string) {
  const sorted = [...times[name]].sort((a, b) => a - b);
  process.stdout.write(`frame ${name.padEnd(8)} median ${percentile(sorted, 0.5).toFixed(3)} ms  p95 ${percentile(sorted, 0.95).toFixed(3)} ms  (${sorted.length} frames)\n`);
}

describe('one frame of a 1920 × 1080 capture', () => {
  for (const name of ['still', 'changed'] as const) {
    bench(
      `${name} frame`,
      async () => {
        const t0 = performance.now();
        const outcome = await rig.recognizer.recognize({ fingerprint: texts[name] }, rig.context);
        times[name].push(performance.now() - t0);
        if (name === 'changed' && outcome.source !== 'fast') throw new Error('the local search did not explain the frame');
      },
      { setup: () => void (times[name] = []), teardown: (_task, mode) => void (mode === 'run' && report(name)) },
    );
  }
});
