// The one engine service of the interface: starts and switches engines over a channel, runs
// searches and ponders in the protocol's order, and keeps the analysis of the running search.
import { createLogger, Emitter } from '../../chess-shared';
import { EngineStatus } from '../status';
import { buildLines, linesToMoves, upsertDetail, type AnalysisLine, type AnalysisMove } from './analysis-lines';
import type { EngineApi, EngineRecord, ProbeAnswer } from './engine-api';
import { adapterFor, UCI_ADAPTER, type GoOptions, type ProtocolAdapter } from './protocol';
import { parseResponse, type BestMove, type InfoRecord, type Score } from './responses';

export interface SearchOptions extends GoOptions {
  multipv?: number;
  moves?: string[];
}

export interface EngineSearchResult {
  bestmove: string | null;
  ponder: string | null;
  score: Score | null;
  depth: number | null;
  time: number | null;
  // The info records of the search.
  infos: InfoRecord[];
}

export interface EngineServiceEvents extends Record<string, unknown> {
  output: string;
  analysisInfo: InfoRecord | null;
  bestMove: EngineSearchResult;
  statusChange: EngineStatus;
}

export const IDLE_WAIT_MS = 5000;
const log = createLogger('EngineService');
const CANCELLED: Omit<EngineSearchResult, 'infos'> = { bestmove: null, ponder: null, score: null, depth: null, time: null };
const numberOrNull = (value: unknown) => (typeof value === 'number' ? value : null);

interface PendingSearch {
  resolve(result: EngineSearchResult): void;
}

export class EngineService {
  readonly events = new Emitter<EngineServiceEvents>();
  status = EngineStatus.IDLE;
  engineId: string | null = null;
  record: EngineRecord | null = null;
  lastInfo: InfoRecord | null = null;
  infoDetails: InfoRecord[] = [];
  lines: AnalysisLine[] = [];
  moves: AnalysisMove[] = [];
  bestMove: string | null = null;
  lastPonderMove: string | null = null;
  searchFen: string | null = null;
  currentFen: string | null = null;
  // Runs whenever an engine has come alive, before anything else is sent to it.
  onEngineStarted: ((record: EngineRecord) => Promise<void>) | null = null;
  private adapter: ProtocolAdapter = UCI_ADAPTER;
  private pendingNewGame = false;
  private sentMultiPv = 1;
  private ponderFen: string | null = null;
  private ponderMove: string | null = null;
  private pending: PendingSearch | null = null;
  private mainLine: InfoRecord | null = null;

  constructor(readonly engineApi: EngineApi) {
    engineApi.onEngineEvent((line) => this.readLine(line));
  }

  get protocol() {
    return this.adapter.protocol;
  }

  get isIdle() {
    return this.status === EngineStatus.IDLE;
  }

  get isSearching() {
    return this.status === EngineStatus.SEARCHING;
  }

  get isPondering() {
    return this.status === EngineStatus.PONDERING;
  }

  async switchEngine(engineId: string): Promise<void> {
    if (!engineId) throw new Error('引擎标识不能为空');
    const record = (await this.engineApi.list()).find((r) => r.engineId === engineId);
    if (!record) throw new Error('引擎配置不存在');
    if (this.engineId) await this.destroy();
    let answer;
    try {
      answer = await this.engineApi.start(record);
    } catch (error) {
      throw new Error((error as Error)?.message || '启动引擎失败');
    }
    if (!answer?.ok) throw new Error(answer?.message || '启动引擎失败');
    this.engineId = engineId;
    this.record = record;
    this.adapter = adapterFor(record.protocol);
    this.pendingNewGame = false;
    this.sentMultiPv = 1;
    this.setStatus(EngineStatus.IDLE);
    this.clearAnalysisData();
    await this.onEngineStarted?.(record);
  }

  async newGame(): Promise<void> {
    const command = this.adapter.newGame;
    if (!this.engineId || !command) return;
    if (this.status !== EngineStatus.IDLE) {
      this.pendingNewGame = true;
      return;
    }
    try {
      await this.engineApi.send(command);
      await this.engineApi.send(this.adapter.ready);
    } catch {
      log.warn('发送 ucinewgame 时通道已断开，将在下次搜索前自动重启引擎');
    }
  }

  async search(fen: string, options: SearchOptions = {}): Promise<EngineSearchResult> {
    await this.ensureAlive();
    if (this.status === EngineStatus.STOPPING) await this.waitForIdle();
    if (this.status === EngineStatus.PONDERING && this.ponderFen !== fen) await this.stopEngine();
    if (this.status === EngineStatus.SEARCHING) {
      this.cancelPending();
      await this.stopEngine();
    }
    const ponderHit = this.status === EngineStatus.PONDERING && this.ponderFen === fen;
    if (this.status !== EngineStatus.IDLE && !ponderHit) throw new Error(`引擎不在空闲状态，当前状态: ${this.status}`);

    this.setStatus(EngineStatus.SEARCHING);
    this.clearAnalysisData();
    this.currentFen = fen;
    this.searchFen = fen;
    this.ponderFen = null;
    const result = new Promise<EngineSearchResult>((resolve) => (this.pending = { resolve }));
    try {
      for (const line of this.searchLines(fen, options, ponderHit)) await this.engineApi.send(line);
    } catch (error) {
      this.pending = null;
      this.setStatus(EngineStatus.IDLE);
      throw error;
    }
    return result;
  }

  async stop(): Promise<void> {
    if (!this.engineId || this.status === EngineStatus.IDLE) return;
    if (this.status === EngineStatus.STOPPING) return this.waitForIdle();
    this.cancelPending();
    await this.stopEngine();
  }

  async startPonder(fen: string, ponderMove: string, options: GoOptions = {}): Promise<void> {
    if (this.status !== EngineStatus.IDLE) throw new Error(`引擎不在空闲状态，无法开启 Ponder，当前状态: ${this.status}`);
    this.setStatus(EngineStatus.PONDERING);
    this.ponderMove = ponderMove;
    this.ponderFen = fen;
    this.clearAnalysisData();
    this.searchFen = fen;
    const lines: string[] = [];
    if (this.adapter.multiPv && this.sentMultiPv !== 1) {
      lines.push(this.adapter.optionLine('MultiPV', 1));
      this.sentMultiPv = 1;
    }
    lines.push(this.adapter.positionLine(fen), this.adapter.goLine({ ...options, ponder: true }));
    try {
      for (const line of lines) await this.engineApi.send(line);
    } catch (error) {
      this.setStatus(EngineStatus.IDLE);
      throw error;
    }
  }

  async ponderHit(): Promise<void> {
    if (this.status !== EngineStatus.PONDERING) throw new Error(`引擎不在 Ponder 状态，无法发送 ponderhit，当前状态: ${this.status}`);
    this.setStatus(EngineStatus.SEARCHING);
    this.ponderFen = null;
    await this.engineApi.send(this.adapter.ponderHit);
  }

  async stopPonder(): Promise<void> {
    if (this.status !== EngineStatus.PONDERING) return;
    this.setStatus(EngineStatus.STOPPING);
    await this.sendStop();
  }

  get pondering() {
    return { fen: this.ponderFen, move: this.ponderMove };
  }

  async setOption(values: Record<string, string | number | boolean>): Promise<void> {
    if (!this.engineId) return;
    for (const [name, value] of Object.entries(values)) await this.engineApi.send(this.adapter.optionLine(name, value));
  }

  probeEngine(path: string): Promise<ProbeAnswer> {
    return this.engineApi.probe(path);
  }

  async destroy(): Promise<void> {
    this.cancelPending();
    try {
      await this.engineApi.destroy();
    } catch (error) {
      log.warn('销毁引擎失败', error);
    }
    this.engineId = null;
    this.record = null;
    this.ponderFen = null;
    this.setStatus(EngineStatus.IDLE);
    this.clearAnalysisData();
  }

  clearAnalysisData() {
    this.lastInfo = null;
    this.mainLine = null;
    this.infoDetails = [];
    this.lines = [];
    this.moves = [];
    this.bestMove = null;
    this.lastPonderMove = null;
    this.events.emit('analysisInfo', null);
  }

  // Ends on the change to IDLE or after IDLE_WAIT_MS, whichever comes first.
  waitForIdle(): Promise<void> {
    if (this.status === EngineStatus.IDLE) return Promise.resolve();
    return new Promise((resolve) => {
      const timer = setTimeout(done, IDLE_WAIT_MS);
      const off = this.events.on('statusChange', (status) => status === EngineStatus.IDLE && done());
      function done() {
        clearTimeout(timer);
        off();
        resolve();
      }
    });
  }

  private async ensureAlive() {
    if (this.engineId) {
      if (!(await this.engineApi.isAlive())) await this.switchEngine(this.engineId);
    } else if (!(await this.engineApi.isAlive())) {
      throw new Error('引擎未启动');
    }
  }

  private searchLines(fen: string, options: SearchOptions, ponderHit: boolean): string[] {
    const lines: string[] = [];
    if (this.pendingNewGame && this.adapter.newGame) lines.push(this.adapter.newGame, this.adapter.ready);
    this.pendingNewGame = false;
    if (ponderHit) return [...lines, this.adapter.ponderHit];
    const multipv = options.multipv ?? 1;
    if (this.adapter.multiPv && multipv !== this.sentMultiPv) {
      lines.push(this.adapter.optionLine('MultiPV', multipv));
      this.sentMultiPv = multipv;
    }
    lines.push(this.adapter.positionLine(fen, options.moves), this.adapter.goLine(options));
    return lines;
  }

  private async stopEngine() {
    this.setStatus(EngineStatus.STOPPING);
    await this.sendStop();
    await this.waitForIdle();
  }

  private async sendStop() {
    try {
      await this.engineApi.send(this.adapter.stop);
    } catch {
      log.warn('发送 stop 时通道已断开，将在下次搜索前自动重启引擎');
      this.setStatus(EngineStatus.IDLE);
    }
  }

  private cancelPending() {
    const pending = this.pending;
    this.pending = null;
    pending?.resolve({ ...CANCELLED, infos: [] });
  }

  private setStatus(status: EngineStatus) {
    if (this.status === status) return;
    this.status = status;
    this.events.emit('statusChange', status);
  }

  private readLine(line: string) {
    this.events.emit('output', line);
    // The error stream is shown, never read: it must not end a search or a greeting.
    if (line.startsWith('[stderr] ')) return;
    const parsed = parseResponse(line, this.adapter);
    if (parsed.type === 'info') this.storeInfo(parsed.data);
    else if (parsed.type === 'bestmove') this.takeBestMove(parsed.data);
  }

  private storeInfo(info: InfoRecord) {
    if (this.status === EngineStatus.IDLE) return;
    if (info.pv) {
      info.searchFen = this.searchFen;
      info.pvMoves = info.pv.split(/\s+/).filter(Boolean);
      info.pvFirstMove = info.pvMoves[0];
    }
    this.infoDetails = upsertDetail(this.infoDetails, info);
    this.lines = buildLines(this.infoDetails);
    this.moves = linesToMoves(this.lines, this.searchFen);
    if (info.multipv === undefined || info.multipv === 1) {
      this.lastInfo = info;
      if (info.pv && info.score) this.mainLine = info;
    }
    this.events.emit('analysisInfo', info);
  }

  private takeBestMove(best: BestMove) {
    if (this.status === EngineStatus.STOPPING) {
      this.setStatus(EngineStatus.IDLE);
      return;
    }
    if (this.searchFen) {
      this.bestMove = best.move;
      this.lastPonderMove = best.ponder;
    }
    const main = this.mainLine;
    const result: EngineSearchResult = {
      bestmove: best.move,
      ponder: best.ponder,
      score: main?.score ?? null,
      depth: numberOrNull(main?.depth),
      time: numberOrNull(main?.time),
      infos: this.infoDetails,
    };
    this.ponderFen = null;
    this.setStatus(EngineStatus.IDLE);
    const pending = this.pending;
    this.pending = null;
    this.events.emit('bestMove', result);
    pending?.resolve(result);
  }
}
