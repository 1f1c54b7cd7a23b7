// The built-in engine's UCI face: lines in, lines out, searching in a worker when one can be made
// and in the page otherwise.
import { Board, RED, START_FEN } from './board';
import { parseMove } from './geometry';
import { JsEngine } from './js-engine';
import { parseGo, searchLimits } from './limits';
import { resultLines, infoLine } from './report';
import type { SearchInfo, SearchLimits, SearchResult } from './search';
import { bitsForMegabytes } from './table';
import { createEngineWorker } from '../worker-client';
import { WorkerRunner, WorkerStartError, type WorkerFactory, type WorkerLike } from './worker-runner';

export const BUILTIN_ENGINE_NAME = 'Tolvane引擎';

const OPTION_LINES = [
  'option name Hash type spin default 16 min 1 max 1024',
  'option name Threads type spin default 1 min 1 max 1',
  'option name Ponder type check default false',
  'option name MultiPV type spin default 1 min 1 max 1',
  'option name Clear Hash type button',
];
const DEFAULT_OPTIONS: Record<string, string> = { Hash: '16', Threads: '1', OwnBook: 'false', Ponder: 'false', MultiPV: '1' };

export interface UciEngineOptions {
  name?: string;
  /** Makes the search worker (the bundle's own by default where workers exist); null searches in the page. */
  createWorker?: WorkerFactory | null;
}

const defaultWorker = (): WorkerFactory | null =>
  typeof Worker === 'undefined' ? null : () => createEngineWorker() as unknown as WorkerLike;

export class BuiltinUciEngine {
  readonly page = new JsEngine(bitsForMegabytes(16));
  readonly options: Record<string, string> = { ...DEFAULT_OPTIONS };
  private fen = START_FEN;
  private moves: string[] = [];
  private positionSet = false;
  private redToMove = true;
  private sequence = 0;
  private running = false;
  private pondering = false;
  private ponderHit = false;
  private stopped = false;
  private held: { result: SearchResult; reported: boolean } | null = null;
  private available = true;
  private runner: WorkerRunner | null;
  private name: string;

  constructor(
    private output: (line: string) => void,
    options: UciEngineOptions = {},
  ) {
    this.name = options.name ?? BUILTIN_ENGINE_NAME;
    const create = options.createWorker === undefined ? defaultWorker() : options.createWorker;
    this.runner = create ? new WorkerRunner(create) : null;
  }

  send(line: string) {
    if (!this.available) return;
    const text = line.trim();
    const command = text.split(/\s+/)[0];
    switch (command) {
      case 'uci':
        this.output(`id name ${this.name}`);
        this.output('id author tolvane-chess');
        OPTION_LINES.forEach((l) => this.output(l));
        this.output('uciok');
        break;
      case 'isready':
        this.output('readyok');
        break;
      case 'setoption':
        this.setOption(text);
        break;
      case 'ucinewgame':
        this.cancel();
        this.fen = START_FEN;
        this.moves = [];
        this.redToMove = true;
        this.page.table.clear();
        break;
      case 'position':
        this.position(text);
        break;
      case 'go':
        this.go(text);
        break;
      case 'stop':
        this.stop();
        break;
      case 'ponderhit':
        if (this.pondering) {
          this.ponderHit = true;
          this.reportHeld();
        }
        break;
      case 'quit':
        this.cancel();
        this.runner?.terminate();
        this.available = false;
        break;
    }
  }

  private setOption(text: string) {
    const match = /^setoption\s+name\s+(.+?)(?:\s+value\s+(.*))?$/i.exec(text);
    if (!match) return;
    const name = match[1].trim();
    const value = match[2]?.trim() ?? '';
    if (name.toLowerCase() === 'clear hash') {
      this.page.table.clear();
      return;
    }
    const known = Object.keys(DEFAULT_OPTIONS).find((k) => k.toLowerCase() === name.toLowerCase()) ?? name;
    this.options[known] = value;
    if (known === 'Hash') this.page.table.resize(bitsForMegabytes(value));
  }

  private position(text: string) {
    this.cancel();
    const match = /^position\s+(startpos|fen\s+(.*?))(?:\s+moves(?:\s+(.*))?)?$/.exec(text);
    if (!match) return;
    const fen = match[1] === 'startpos' ? START_FEN : match[2].trim();
    const board = new Board();
    const error = board.setFen(fen);
    if (error) {
      this.output(`info string invalid fen: ${error}`);
      return;
    }
    const moves: string[] = [];
    for (const move of match[3]?.trim().split(/\s+/) ?? []) {
      if (!board.play(parseMove(move))) {
        this.output(`info string illegal move ${move}`);
        break;
      }
      moves.push(move);
    }
    this.fen = fen;
    this.moves = moves;
    this.redToMove = board.side === RED;
    this.positionSet = true;
  }

  private go(text: string) {
    if (!this.positionSet) {
      this.output('bestmove 0000');
      return;
    }
    this.cancel();
    const go = parseGo(text);
    const limits: SearchLimits = { ...searchLimits(go, this.redToMove), searchMoves: go.searchMoves.map(parseMove) };
    const id = this.sequence;
    this.pondering = go.ponder;
    this.ponderHit = false;
    this.stopped = false;
    this.held = null;
    this.running = true;
    setTimeout(() => void this.run(id, limits), 0);
  }

  private async run(id: number, limits: SearchLimits) {
    if (id !== this.sequence) return;
    let reported = false;
    let last: SearchInfo | null = null;
    const onInfo = (info: SearchInfo) => {
      if (id !== this.sequence) return;
      reported = true;
      last = info;
      this.output(infoLine(info));
    };
    let result: SearchResult;
    try {
      const searching = this.search(limits, onInfo);
      if (this.stopped) this.stopSearch();
      result = await searching;
      if (limits.mate && !result.bestMove && id === this.sequence && !this.stopped) {
        result = await this.search({ ...limits, mate: 0 }, onInfo);
      }
    } catch (error) {
      if (id !== this.sequence) return;
      this.running = false;
      this.output(`info string JS engine error: ${error instanceof Error ? error.message : String(error)}`);
      this.output(`bestmove ${(last as SearchInfo | null)?.bestMove ?? '0000'}`);
      return;
    }
    if (id !== this.sequence) return;
    this.running = false;
    if (this.pondering && !this.ponderHit && !this.stopped) this.held = { result, reported };
    else this.report(result, reported);
  }

  private async search(limits: SearchLimits, onInfo: (info: SearchInfo) => void): Promise<SearchResult> {
    if (this.runner) {
      try {
        return await this.runner.search(this.fen, this.moves, limits, { ...this.options }, onInfo);
      } catch (error) {
        if (error instanceof WorkerStartError) console.warn('内置引擎 Worker 启动失败，退回主线程搜索');
        else if (error instanceof Error && error.message === 'JS engine worker 创建失败') {
          console.warn('内置引擎 Worker 不可用，退回主线程搜索:', error.cause);
        } else throw error;
        this.runner = null;
      }
    }
    this.page.setFen(this.fen, this.moves);
    return this.page.run(limits, onInfo);
  }

  private report(result: SearchResult, reported: boolean) {
    resultLines(result, reported).forEach((l) => this.output(l));
  }

  private reportHeld() {
    const held = this.held;
    if (!held) return;
    this.held = null;
    this.pondering = false;
    this.report(held.result, held.reported);
  }

  private stop() {
    if (this.held) {
      this.reportHeld();
      return;
    }
    if (!this.running) return;
    this.stopped = true;
    this.stopSearch();
  }

  private stopSearch() {
    if (this.runner) this.runner.stop();
    else this.page.stop();
  }

  /** Makes the running search's results ignored. */
  private cancel() {
    this.sequence++;
    this.held = null;
    if (!this.running) return;
    this.running = false;
    if (this.runner) this.runner.cancel();
    else this.page.stop();
  }

  /** The page table's size in entries. */
  get pageTableSize() {
    return this.page.table.size;
  }
}
