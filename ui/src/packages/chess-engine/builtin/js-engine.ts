// One engine instance: a position, a table and a search, running one search at a time.
import { Board } from './board';
import { parseMove } from './geometry';
import { Search, nextTurn, type SearchInfo, type SearchLimits, type SearchResult } from './search';
import { TranspositionTable } from './table';

export class JsEngine {
  readonly table: TranspositionTable;
  private search: Search;
  private board = new Board();
  private fen: string | null = null;
  private moves: string[] = [];
  private running: Promise<unknown> = Promise.resolve();
  private current = { stopped: false };

  constructor(tableBits = 20, pause: () => Promise<void> = nextTurn) {
    this.table = new TranspositionTable(tableBits);
    this.search = new Search(this.board, this.table, pause);
  }

  setFen(fen: string, moves: string[] = []) {
    this.fen = fen;
    this.moves = moves;
  }

  /** Stops the running search, or the one asked for last when it has not begun yet. */
  stop() {
    this.current.stopped = true;
    this.search.stopRequested = true;
  }

  /** Searches the position last set; a newer search stops this one first. */
  async run(limits: SearchLimits, onInfo?: (info: SearchInfo) => void): Promise<SearchResult> {
    if (this.fen === null) throw new Error('JsEngine: 先 setFen()');
    const fen = this.fen;
    const moves = this.moves;
    this.stop();
    const control = { stopped: false };
    this.current = control;
    const previous = this.running;
    const search = (async () => {
      await previous.catch(() => undefined);
      const error = this.board.setFen(fen);
      if (error) throw new Error(`invalid fen: ${error}`);
      for (const text of moves) {
        if (!this.board.play(parseMove(text))) throw new Error(`illegal move ${text}`);
      }
      this.search.stopRequested = control.stopped;
      return this.search.run(limits, onInfo);
    })();
    this.running = search;
    return search;
  }
}
