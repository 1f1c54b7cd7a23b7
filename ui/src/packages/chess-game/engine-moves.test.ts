// The game model's Jieqi moves against the engine program's `moves` command on random positions
// reached by play. The engine comes from the same build (TV_DRAVONIX, set by CTest).
import { spawnSync } from 'node:child_process';
import { expect, it } from 'vitest';
import { JIEQI_START_FEN } from '../chess-shared';
import { Game } from './game';
import { positionFen } from './position';

const engine = process.env.TV_DRAVONIX;

// A small seeded generator, so a failure can be replayed.
function mulberry32(seed: number) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function reachedPositions(count: number): { fen: string; moves: string[] }[] {
  const random = mulberry32(20261231);
  const found: { fen: string; moves: string[] }[] = [];
  while (found.length < count) {
    const game = new Game(JIEQI_START_FEN, { variant: 'jieqi', random });
    for (let ply = 0; ply < 80 && found.length < count; ply++) {
      const moves = game.legalMoveTexts();
      found.push({ fen: positionFen(game.position), moves: [...moves].sort() });
      if (!moves.length) break;
      game.play(moves[Math.floor(random() * moves.length)]);
    }
  }
  return found;
}

it.skipIf(!engine)('Jieqi legal moves match the engine program on 300 positions', () => {
  const positions = reachedPositions(300);
  const input = positions.map((p) => `position fen ${p.fen}\nmoves\n`).join('') + 'quit\n';
  const run = spawnSync(engine!, [], { input, encoding: 'utf8', timeout: 60000 });
  const answers = run.stdout.split('\n').filter((line) => line === 'moves' || line.startsWith('moves '));
  expect(answers).toHaveLength(positions.length);
  const mismatches = positions
    .map((p, i) => ({ fen: p.fen, ours: p.moves, engine: answers[i].split(' ').slice(1).sort() }))
    .filter((m) => m.ours.join(' ') !== m.engine.join(' '));
  expect(mismatches.slice(0, 3)).toEqual([]);
});
