// Fixed-depth searches whose node counts are the search's signature; run by tools/bench-engine.mjs.
import { Board, START_FEN } from './board';
import { moveText } from './geometry';
import { JsEngine } from './js-engine';

export const BENCH_POSITIONS: [string, string[]][] = [
  ['start', []],
  ['middle game 1', 'h2e2 h9g7 h0g2 i9h9 i0h0 b9c7 b0c2 a9b9 a0b0 g6g5 c3c4 h7h3 b2b6 c9e7'.split(' ')],
  ['middle game 2', 'b2e2 b9c7 b0c2 a9b9 a0a1 c6c5 a1f1 h9g7 h0g2 g6g5 h2h4 i9h9 i0h0 h7i7 g3g4 g5g4'.split(' ')],
];
export const BENCH_DEPTH = 7;

export interface BenchFigure {
  name: string;
  nodes: number;
  ms: number;
  bestMove: string | null;
}

export async function runBench(depth = BENCH_DEPTH): Promise<BenchFigure[]> {
  const figures: BenchFigure[] = [];
  for (const [name, moves] of BENCH_POSITIONS) {
    const board = new Board(START_FEN);
    for (const move of moves) {
      if (!board.play(board.legalMoves().find((m) => moveText(m) === move) ?? -1)) throw new Error(`${name}: illegal ${move}`);
    }
    const engine = new JsEngine(20, async () => undefined);
    engine.setFen(START_FEN, moves);
    const started = performance.now();
    const result = await engine.run({ depth, timeMs: Infinity, nodes: Infinity, mate: 0 });
    figures.push({ name, nodes: result.nodes, ms: performance.now() - started, bestMove: result.bestMove });
  }
  return figures;
}
