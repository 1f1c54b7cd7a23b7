// Time of one rule check as the engine front asks it for every candidate move: the move played,
// classified (with the mate-threat searches) and ruled on with the cycle test, in busy middle games.
import { bench, describe } from 'vitest';
import { JIEQI_START_FEN, XIANGQI_START_FEN } from '../../chess-shared';
import { Game } from '../game';
import { probeMove } from './referee';
import type { RuleName } from './types';

// A fixed walk of random legal moves, so every run measures the same positions.
function middleGame(fen: string, plies: number, seed: number): Game {
  let state = seed;
  const random = () => ((state = (state * 1103515245 + 12345) % 2147483648) / 2147483648);
  const game = new Game(fen, { random });
  for (let i = 0; i < plies; i++) {
    const moves = game.legalMoveTexts();
    const quiet = moves.filter((m) => !game.position.board[game.legalMoves()[moves.indexOf(m)].to]);
    const pool = quiet.length ? quiet : moves;
    game.play(pool[Math.floor(random() * pool.length)]);
  }
  return game;
}

// Black to move with mates in one on the board: the mate-threat searches at their costliest.
const SHARP = 'rnba1a1nr/4k4/8b/4p4/p1p3p1p/P3P3P/1CP3Pc1/c5N2/2C1A4/RNBAK1B1R b - - 0 1';

const cases: [string, Game, RuleName][] = [
  ['xiangqi, mate threats', new Game(SHARP), 'chinese'],
  ['xiangqi', middleGame(XIANGQI_START_FEN, 30, 7), 'chinese'],
  ['xiangqi', middleGame(XIANGQI_START_FEN, 40, 11), 'asian'],
  ['xiangqi', middleGame(XIANGQI_START_FEN, 24, 3), 'tencent'],
  ['jieqi', middleGame(JIEQI_START_FEN, 30, 5), 'jieqi'],
];

for (const [name, game, rule] of cases) {
  describe(`one rule check, ${name} "${rule}", ${game.position.board.filter(Boolean).length} pieces`, () => {
    const moves = game.legalMoveTexts();
    let next = 0;
    bench('probeMove', () => {
      probeMove(game, moves[next++ % moves.length], rule);
    });
  });
}
