// What the engine does for the board: continuous analysis of the shown position with the user's
// banned move, the engine playing a side, and the engine's use (idle, game, analysis).
import type { EngineSearchResult, InfoRecord, SearchOptions } from '../packages/chess-engine';
import { EngineStatus } from '../packages/chess-engine';
import { createLogger } from '../packages/chess-shared';
import type { EngineView } from './engine-view';
import { guardedSearch, type GuardedGame } from './guarded-search';

export const ANALYSIS_DELAY_MS = 200;
export const PLAY_DELAY_MS = 1000;
export const MATE_SCORE = 30000;
const log = createLogger('Engine');

export type EngineUse = 'idle' | 'game' | 'analysis';

export interface MoveScore {
  score: number;
  mate?: number;
  depth?: number;
  time?: number;
}

export interface BoardLink {
  // The shown position with the rules' answers; null while there is no game.
  game(): (GuardedGame & { sideToMove: 'red' | 'black' }) | null;
  searchOptions(): SearchOptions;
  // Onto the move that led to the analysed position.
  writeScore(fen: string, score: MoveScore): void;
  play(move: string): Promise<void>;
  waitForSwitch(): Promise<void>;
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export function moveScore(source: { score?: { cp?: number; mate?: number } | null; depth?: unknown; time?: unknown }): MoveScore {
  const mate = source.score?.mate;
  const entry: MoveScore = { score: mate !== undefined ? Math.sign(mate || -1) * MATE_SCORE : (source.score?.cp ?? 0) };
  if (mate !== undefined) entry.mate = mate;
  if (typeof source.depth === 'number') entry.depth = source.depth;
  if (typeof source.time === 'number') entry.time = source.time;
  return entry;
}

export class EngineBoard {
  use: EngineUse = 'idle';
  banned: string | null = null;
  playing = { red: false, black: false };
  private generation = 0;
  private running = false;
  private rerun = false;
  private playTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private view: EngineView,
    private link: BoardLink,
  ) {}

  async setUse(use: EngineUse) {
    await this.link.waitForSwitch();
    if (use === this.use) return;
    this.use = use;
    await this.view.service.stop();
    if (use === 'analysis') {
      this.playing = { red: false, black: false };
      this.requestAnalysis();
    }
  }

  // A change of the position clears the banned move.
  positionChanged() {
    this.banned = null;
    this.requestAnalysis();
    this.schedulePlay();
  }

  // A change of the active engine or of its liveness.
  engineChanged() {
    this.requestAnalysis();
  }

  toggleBan() {
    if (this.banned) {
      this.banned = null;
    } else {
      const game = this.link.game();
      const move = this.view.state.lines[0]?.pv[0] ?? this.view.state.bestMove;
      if (!game || !move || !game.legalMoves.includes(move) || game.legalMoves.length < 2) return;
      this.banned = move;
    }
    this.requestAnalysis();
  }

  requestAnalysis() {
    if (this.use !== 'analysis') return;
    this.generation++;
    if (this.running) {
      this.rerun = true;
      return;
    }
    void this.analyseWhileAsked();
  }

  private async analyseWhileAsked() {
    this.running = true;
    try {
      do {
        this.rerun = false;
        await this.analyseOnce(this.generation);
      } while (this.rerun);
    } finally {
      this.running = false;
    }
  }

  private async analyseOnce(generation: number) {
    await sleep(ANALYSIS_DELAY_MS);
    if (generation !== this.generation || this.use !== 'analysis') return;
    await this.link.waitForSwitch();
    const game = this.link.game();
    if (!game) return;
    const service = this.view.service;
    const off = service.events.on('analysisInfo', (info: InfoRecord | null) => {
      if (info?.pv && (info.multipv === undefined || info.multipv === 1) && service.searchFen === game.fen) {
        this.link.writeScore(game.fen, moveScore(info));
      }
    });
    try {
      await service.stop();
      const result = await guardedSearch(this.view.search, game, this.link.searchOptions(), this.banned);
      if (result?.bestmove && generation === this.generation) this.link.writeScore(game.fen, moveScore(result));
    } catch (error) {
      log.error('分析失败', error);
    } finally {
      off();
    }
  }

  setPlaying(side: 'red' | 'black', on: boolean) {
    this.playing[side] = on;
    this.schedulePlay();
  }

  // The side to move, when its toggle is on and the engine idles, gets the engine's move.
  schedulePlay() {
    clearTimeout(this.playTimer);
    const game = this.link.game();
    if (!game || !this.playing[game.sideToMove] || this.view.service.status !== EngineStatus.IDLE) return;
    this.playTimer = setTimeout(() => void this.playOnce(game.fen), PLAY_DELAY_MS);
  }

  private async playOnce(fen: string) {
    const game = this.link.game();
    if (!game || game.fen !== fen || !this.playing[game.sideToMove]) return;
    try {
      const result: EngineSearchResult | null = await guardedSearch(this.view.search, game, this.link.searchOptions());
      if (result?.bestmove) await this.link.play(result.bestmove);
    } catch (error) {
      log.error('自动走棋失败:', error);
    }
  }
}
