// Time of one update on a changed screen: the two-ply forward search at its move budget.
import { bench, describe } from 'vitest';
import { placementText, XIANGQI_START_FEN } from '../chess-shared';
import { Game } from '../chess-game';
import { GameSync } from './game-sync';

const quiet = { info() {}, warn() {}, error() {} };
const middle = new Game(XIANGQI_START_FEN, { variant: 'xq' });
for (const move of ['h2e2', 'h9g7', 'h0g2', 'i9h9', 'i0h0', 'b9c7', 'b0c2', 'a9b9']) middle.play(move);
const screenAfter = (...moves: string[]) => {
  const game = new Game(XIANGQI_START_FEN, { variant: 'xq' });
  for (const move of [...middle.line().map((n) => n.notation!), ...moves]) game.play(move);
  return `${placementText(game.position.board)} w`;
};
// Two plies found, and four changed cells no two plies explain: the whole budget spent.
const screens = { twoPlies: screenAfter('a0b0', 'c6c5'), unexplained: screenAfter('a0b0', 'c6c5', 'g3g4', 'g6g5') };

for (const [name, fen] of Object.entries(screens)) {
  describe(`update on one changed screen: ${name}`, () => {
    const sync = new GameSync({ variant: 'xq', logger: quiet });
    sync.initGame(`${placementText(middle.position.board)} w`);
    let time = 0;
    bench('update', () => {
      // A new first sight every round, so the search runs each time.
      sync.update({ fen: fen, timestamp: (time += 3000) });
      sync.update({ fen: `${placementText(middle.position.board)} w`, timestamp: (time += 1) });
    });
  });
}
