// The bridge loop: a produce loop captures and recognises round after round, a commit loop turns
// each result into a sync event and hands it to the plug-ins; they share one pending slot.
import { createLogger, Emitter, type Logger, type Side } from '../chess-shared';
import { gameStatus, positionFen, type Game } from '../chess-game';
import { makeBridgeConfig, type BridgeConfig } from './bridge-config';
import type { BridgeContext, BridgeHost, Plugin, Recommendation } from './bridge-plugin';
import type { Outcome, Recognition, RecognizeContext } from './fast-path';
import type { GameSync } from './game-sync';
import { RateGate } from './rate-gate';
import { boardOf, sameTurn } from './screen-board';
import type { SyncEvent, SyncSnapshot } from './sync-types';
import { Watchdog, type WatchdogOptions } from './watchdog';

const PAUSED_SLEEP = 200;
const DROP_LOG_EVERY = 2000;
const STALLED_TURN_MS = 3000;
const SLOW_PLUGIN_MS = 100;

export interface Capturer {
  capture(): Promise<{ fingerprint: string } | null | undefined>;
}

export interface Recognizer {
  recognize(frame: { fingerprint: string }, context: RecognizeContext): Promise<Outcome>;
  commit(outcome: Outcome): boolean;
  reset(): void;
}

// What the bridge needs of the move recommendation.
export interface BridgeAnalyzer {
  onStart?(context: BridgeContext, bridge: BridgeService): unknown;
  onSync?(context: BridgeContext, event: SyncEvent): unknown;
  onStop?(context: BridgeContext): unknown;
  analyze(game: Game, options?: { force?: boolean }): unknown;
  isAnalyzing?(fen: string): boolean;
}

export interface BridgeServiceOptions {
  capturer?: Capturer;
  recognizer?: Recognizer;
  synchronizer: GameSync;
  coordManager?: { updateBoard(board: Recognition['board'] | null): void } | null;
  analyzer?: BridgeAnalyzer | null;
  source?: SyncSnapshot['source'];
  sleep?: (ms: number) => Promise<unknown>;
  onDiagnostic?: (category: string, text: string, data?: unknown) => void;
  now?: () => number;
  logger?: Logger;
  watchdogTimers?: Pick<WatchdogOptions, 'setInterval' | 'clearInterval'>;
}

type Item = SyncEvent | { outcome: Outcome; game: Game | null };

const errorText = (err: unknown) => (err instanceof Error ? err.message : String(err));

class Timing {
  spans: Record<string, number> = {};
  add(name: string, ms: number) {
    this.spans[name] = (this.spans[name] ?? 0) + ms;
  }
}

export class BridgeService implements BridgeHost {
  private readonly events = new Emitter<Record<string, any>>();
  private readonly plugins: Plugin[] = [];
  private readonly capturer: Capturer;
  private readonly recognizer: Recognizer;
  private readonly sync: GameSync;
  private readonly options: BridgeServiceOptions;
  private readonly log: Logger;
  private readonly now: () => number;
  private readonly sleep: (ms: number) => Promise<unknown>;
  private readonly watchdog: Watchdog;
  private readonly gate = new RateGate(DROP_LOG_EVERY);
  private config: Readonly<BridgeConfig> = makeBridgeConfig();
  private lastConfig: Partial<BridgeConfig> | null = null;
  private context: BridgeContext | null = null;
  private running = false;
  private paused = false;
  private minimized = false;
  private loop: Promise<void> | null = null;
  private committing: Promise<void> | null = null;
  private pending: Item | null = null;
  private wake = false;
  private timing: Timing | null = null;
  private lastEvent: SyncEvent | null = null;
  private recommendation: Recommendation | null = null;
  private turn = { retried: false, dropped: 0, lastFen: '', pieces: null as { placement: string; list: { cell: number; piece: string }[] } | null };

  constructor(options: BridgeServiceOptions) {
    if (!options.capturer) throw new Error('BridgeService 需要 capturer（采集器）');
    if (!options.recognizer) throw new Error('BridgeService 需要 recognizer（识别器）');
    this.options = options;
    this.capturer = options.capturer;
    this.recognizer = options.recognizer;
    this.sync = options.synchronizer;
    this.log = options.logger ?? createLogger();
    this.now = options.now ?? Date.now;
    this.sleep = options.sleep ?? ((ms) => new Promise((resolve) => setTimeout(resolve, ms)));
    this.watchdog = new Watchdog({
      now: this.now,
      logger: this.log,
      ...options.watchdogTimers,
      isActive: () => this.running && !this.paused && !this.minimized,
      getConfig: () => this.config,
      onLost: (reason) => this.emit('connectionLost', { reason }),
      onNoEvidence: (report) => this.emit('noEvidence', report),
    });
  }

  on(event: string, handler: (payload: any) => void) {
    return this.events.on(event, handler);
  }

  emit(event: string, payload?: unknown) {
    this.events.emit(event, payload);
  }

  use(plugin: Plugin) {
    this.plugins.push(plugin);
    return this;
  }

  get game() {
    return this.sync.getGame();
  }
  get myColor() {
    return this.sync.getMyColor();
  }
  get isPaused() {
    return this.paused;
  }
  get isRunning() {
    return this.running;
  }
  get currentConfig() {
    return this.config;
  }

  start(config: Partial<BridgeConfig> = {}): Promise<void> {
    if (this.running && this.loop) return this.loop;
    this.running = true;
    this.loop = this.run(config);
    return this.loop;
  }

  private async run(config: Partial<BridgeConfig>) {
    try {
      this.lastConfig = config;
      this.config = makeBridgeConfig(config);
      this.context = this.buildContext();
      this.timing = this.config.perf?.enabled ? new Timing() : null;
      this.paused = false;
      this.minimized = false;
      this.resetTurn();
      this.pending = null;
      this.committing = null;
      this.lastEvent = null;
      this.wake = false;
      this.emit('start', { config: this.config });
      for (const plugin of this.plugins) await plugin.onStart?.(this.context, this);
      await this.options.analyzer?.onStart?.(this.context, this);
      this.watchdog.start();
      await this.produceLoop();
    } catch (err) {
      // A plug-in that cannot start leaves the bridge stopped, not running without a loop.
      this.running = false;
      this.watchdog.stop();
      throw err;
    }
  }

  private buildContext(): BridgeContext {
    return {
      game: this.sync.getGame(),
      config: this.config,
      myColor: this.sync.getMyColor(),
      coordManager: this.options.coordManager ?? null,
      applyConfig: (partial) => this.updateConfig(partial),
      getRecommendation: () => this.recommendation,
      commitAction: (move, expectFen) => {
        this.sync.noteIntent({ move, expectFen });
        return this.sync.getCommitment({ noEvidenceMs: this.config.noEvidenceTimeout });
      },
      getCommitment: () => this.sync.getCommitment({ noEvidenceMs: this.config.noEvidenceTimeout }),
      releaseCommitment: (reason) => this.sync.releaseCommitment(reason),
      isRootTurnKnown: () => this.sync.isRootTurnKnown(),
      rootAgeMs: () => this.sync.rootAgeMs(),
      probeMove: () => this.sync.probeMove(),
      resyncFromScreen: () => this.resyncFromScreen(),
      wakeLoop: () => this.wakeLoop(),
    };
  }

  private diag(category: string, text: string, data?: unknown) {
    this.options.onDiagnostic?.(category, text, data);
  }

  private async span<T>(name: string, work: () => Promise<T>): Promise<T> {
    const t0 = this.now();
    try {
      return await work();
    } finally {
      this.timing?.add(name, this.now() - t0);
    }
  }

  private async produceLoop() {
    while (this.running) {
      const t0 = this.now();
      if (this.paused) {
        await this.sleep(PAUSED_SLEEP);
        continue;
      }
      try {
        const item = await this.produce();
        if (item) {
          this.pending = item;
          this.kickCommit();
        }
      } catch (err) {
        if ((err as { code?: string })?.code === 'targetWindowClosed') {
          this.running = false;
          this.watchdog.stop();
          this.log.warn('目标窗口已关闭，连线停止: ' + errorText(err));
          this.emit('targetWindowClosed', { message: errorText(err) });
          break;
        }
        this.log.error('连线异常', errorText(err));
        this.emit('error', err);
        this.sync.reset();
      }
      this.watchdog.heartbeat();
      this.watchdog.markStage('idle');
      if (this.timing) {
        if (this.committing) await Promise.resolve();
        const spans = this.timing.spans;
        const total = Object.values(spans).reduce((a, b) => a + b, 0);
        this.emit('perf', { spans, total, event: this.lastEvent?.event ?? null });
        this.timing = new Timing();
      }
      if (!this.running) break;
      const interval = Number(this.config.pollInterval) > 0 ? Number(this.config.pollInterval) : 500;
      const wait = this.wake ? 0 : Math.max(t0 + interval - this.now(), 0);
      this.wake = false;
      await this.span('idle', () => this.sleep(wait));
    }
  }

  private drop(why: string): null {
    this.turn.dropped++;
    if (this.gate.pass('drop', this.now())) {
      this.log.info('[Bridge] 本拍未推进：' + why);
      this.diag('识别', '本拍未推进：' + why, { dropped: this.turn.dropped });
    }
    return null;
  }

  private async produce(): Promise<Item | null> {
    this.watchdog.markStage('capture');
    let frame: { fingerprint: string } | null | undefined;
    try {
      frame = await this.span('capture', () => this.capturer.capture());
    } catch (err) {
      if ((err as { code?: string })?.code !== 'targetWindowMinimized') throw err;
      if (!this.minimized) {
        this.minimized = true;
        this.log.warn('目标窗口已最小化，连线暂停');
        this.emit('paused', { reason: 'minimized' });
      }
      return null;
    }
    if (this.minimized) {
      this.minimized = false;
      this.log.info('目标窗口已还原，连线恢复');
      this.emit('resumed', {});
    }
    if (!frame) return { event: 'lost', reason: 'frame', fen: '' };
    if (this.committing || this.pending) return null;
    const game = this.sync.getGame();
    this.watchdog.markStage('recognize');
    const outcome = await this.span('recognize', () =>
      this.recognizer.recognize(frame!, { config: this.config, game, myColor: this.sync.getMyColor(), skipFull: this.sync.hasHeldCandidate() }),
    );
    if (this.sync.getGame() !== game) return this.drop('识别期间对局已替换');
    if (outcome.recognizeFailed) return { event: 'lost', reason: 'recognize', fen: '' };
    if (outcome.stale) return this.drop('识别帧已过期');
    return { outcome, game };
  }

  private kickCommit() {
    if (this.committing) return;
    this.committing = this.commitLoop().finally(() => {
      this.committing = null;
      if (this.running && this.pending) this.kickCommit();
    });
  }

  private async commitLoop() {
    while (this.running && this.pending) {
      const item = this.pending;
      this.pending = null;
      try {
        const event = await this.span('sync', async () => this.toEvent(item));
        if (event) this.deliver(event);
      } catch (err) {
        this.log.error('局面比对异常', errorText(err));
        this.emit('error', err);
        this.sync.reset();
      }
    }
  }

  private toEvent(item: Item): SyncEvent | null {
    if ('event' in item) return item;
    const { outcome, game } = item;
    if (this.sync.getGame() !== game) return this.drop('识别结果属于已替换的对局');
    const recognized = outcome.recognized;
    if (recognized?.boardDetected && recognized.fen) {
      if (outcome.changed && !outcome.skipped) {
        const admission = this.sync.admitObservation({
          fen: recognized.fen, stillFrames: outcome.stillFrames, settleFrames: outcome.settleFrames, unknownCells: outcome.unknownCells,
        });
        if (!admission.accept) return this.drop('画面未落定(' + admission.reason + ')');
        if (!this.recognizer.commit(outcome)) return this.drop('识别结果帧与本拍不一致');
        return this.synchronise(recognized, outcome.unknownCells, outcome.source ?? 'full');
      }
      if (outcome.skipped) {
        const held = this.sync.noteHeldEvidence(this.now(), outcome.still !== false);
        return held.ready && held.evidence ? this.synchronise({ ...recognized, fen: held.evidence.fen }, [], 'full') : null;
      }
      return this.synchronise(recognized, outcome.unknownCells, outcome.source ?? 'full');
    }
    if (!recognized) return null;
    this.options.coordManager?.updateBoard(null);
    return { event: 'occluded', reason: 'board', fen: recognized.fen ?? '' };
  }

  private piecesOf(fen: string) {
    const placement = fen.trim().split(/\s+/)[0];
    if (this.turn.pieces?.placement !== placement) {
      const board = boardOf(fen) ?? [];
      this.turn.pieces = { placement, list: board.flatMap((piece, cell) => (piece ? [{ cell, piece }] : [])) };
    }
    return this.turn.pieces.list;
  }

  private synchronise(recognized: Recognition, unknownCells: number[], source: 'full' | 'fast'): SyncEvent {
    const config = this.config;
    this.sync.autoMateMove = config.autoMateMove;
    this.sync.noEvidenceTimeout = config.noEvidenceTimeout > 0 ? config.noEvidenceTimeout : 10000;
    this.options.coordManager?.updateBoard(recognized.board ?? null);
    const snapshot: SyncSnapshot = {
      fen: recognized.fen, pieces: this.piecesOf(recognized.fen), timestamp: this.now(), source: this.options.source ?? 'screen',
      recognitionSource: source, board: recognized.board, unknownCells, autoClick: config.autoClick,
    };
    this.watchdog.markStage('sync');
    const event = this.sync.update(snapshot);
    if (event.event === 'newGame') {
      const current = this.sync.getGame();
      if (current) this.emit('commit', current);
      if (!event.reused) {
        if (event.desyncReason) this.log.warn('[Bridge] 路径与屏幕失配（' + event.desyncReason + '），按屏幕重建，历史丢失');
        this.sync.commit(event);
      }
      this.recommendation = null;
    } else if (event.event === 'move' || event.event === 'undo') {
      this.sync.commit(event);
      this.recommendation = null;
    }
    const game = this.sync.getGame();
    if (this.context) {
      this.context.game = game;
      this.context.myColor = this.sync.getMyColor();
    }
    if (['newGame', 'move', 'undo'].includes(event.event)) {
      this.watchdog.markProgress();
      this.resetTurn();
      this.turn.lastFen = recognized.fen;
      this.diag('同步', '推进：' + event.event, { fen: game ? positionFen(game.position) : recognized.fen, myColor: this.sync.getMyColor() });
    } else {
      this.turn.lastFen = recognized.fen;
      this.diag('同步', '未推进：' + event.event);
    }
    return event;
  }

  private deliver(event: SyncEvent) {
    this.lastEvent = event;
    this.watchdog.noteResult(event);
    this.emit('sync', event);
    const context = this.context;
    if (!context) return;
    for (const plugin of this.plugins) this.runPlugin(plugin.name ?? plugin.constructor.name, () => plugin.onSync?.(context, event));
    const analyzer = this.options.analyzer;
    if (analyzer?.onSync) this.runPlugin('Analyzer', () => analyzer.onSync!(context, event));
    this.checkStalledTurn(event);
  }

  // Started synchronously, timed to its first pause; what it leaves running goes on in the background.
  private runPlugin(name: string, work: () => unknown) {
    const failed = (err: unknown) => {
      this.log.error(name + ' 处理异常', errorText(err));
      this.emit('error', err);
    };
    const t0 = this.now();
    try {
      const result = work();
      if (result && typeof (result as Promise<unknown>).then === 'function') (result as Promise<unknown>).catch(failed);
    } catch (err) {
      failed(err);
    }
    const ms = this.now() - t0;
    if (ms >= SLOW_PLUGIN_MS) this.log.warn('[Bridge] 插件 ' + name + ' 同步段 ' + ms + 'ms（onSync 只做判定，慢活丢后台）');
  }

  private checkStalledTurn(event: SyncEvent) {
    const analyzer = this.options.analyzer;
    const game = this.sync.getGame();
    if (!analyzer || !game || (this.sync.variant === 'jieqi' && event.event === 'transition')) return;
    if (gameStatus(game.position).over || game.position.side !== this.sync.getMyColor()) return;
    const fen = positionFen(game.position);
    // An empty answer (the engine not started yet, or failing) leaves the turn without a move to play.
    const answered = !!this.recommendation?.move && sameTurn(this.recommendation.fen, fen);
    if (answered || analyzer.isAnalyzing?.(fen) || this.turn.retried) return;
    const stalled = this.watchdog.msSinceProgress;
    if (stalled < STALLED_TURN_MS) return;
    this.turn.retried = true;
    this.log.warn('我方回合 ' + stalled + 'ms 无进展（引擎空闲），补一次分析');
    this.diag('分析', '停滞补分析', { stalledMs: stalled, fen, dropped: this.turn.dropped });
    analyzer.analyze(game);
  }

  // The recommendation service hands each new recommendation in here.
  offerRecommendation(recommendation: Recommendation) {
    this.recommendation = recommendation;
    this.emit('analysis', recommendation);
    const context = this.context;
    if (!context) return;
    for (const plugin of this.plugins) {
      this.runPlugin(plugin.name ?? plugin.constructor.name, () => plugin.onRecommendation?.(context, recommendation));
    }
  }

  async stop() {
    const loop = this.loop;
    const committing = this.committing;
    this.running = false;
    this.paused = false;
    this.pending = null;
    this.watchdog.stop();
    const timeout = this.config.stopLoopTimeout > 0 ? this.config.stopLoopTimeout : 1000;
    const bounded = (work: Promise<unknown> | null) => (work ? Promise.race([work.catch(() => undefined), this.sleep(timeout)]) : null);
    await bounded(loop);
    await bounded(committing);
    const game = this.sync.getGame();
    if (game) this.emit('commit', game);
    this.sync.reset();
    this.sync.dropReleasedGame();
    this.recognizer.reset();
    this.timing = null;
    this.minimized = false;
    this.loop = null;
    this.emit('stop', {});
    const context = this.context;
    if (context) {
      for (const plugin of [...this.plugins].reverse()) await plugin.onStop?.(context);
      await this.options.analyzer?.onStop?.(context);
    }
    this.context = null;
    this.recommendation = null;
  }

  pause() {
    if (!this.running || this.paused) return;
    this.paused = true;
    this.emit('paused', {});
  }

  resume() {
    if (!this.running || !this.paused) return;
    this.paused = false;
    this.emit('resumed', {});
  }

  // Resolves once the bridge runs again; the new loop's failure is emitted as "error".
  async restart(config?: Partial<BridgeConfig>) {
    if (!this.lastConfig) throw new Error('BridgeService 尚未启动过，无法 restart');
    await this.stop();
    this.start(config ?? this.lastConfig).catch((err) => this.emit('error', err));
  }

  updateConfig(partial: Partial<BridgeConfig>) {
    this.config = makeBridgeConfig({ ...this.config, ...partial });
    if (this.context) this.context.config = this.config;
  }

  analyzeCurrent() {
    const game = this.sync.getGame();
    if (game) this.options.analyzer?.analyze(game);
  }

  reanalyze(game: Game) {
    this.options.analyzer?.analyze(game, { force: true });
  }

  switchTurn(color: Side) {
    this.recommendation = null;
    this.sync.releaseCommitment('手动切换走棋方');
    this.sync.switchTurn(color);
    this.resetTurn();
  }

  resetSession() {
    this.recommendation = null;
    this.sync.destroy();
    this.recognizer.reset();
  }

  notifyEngineRestarted() {
    this.resetTurn();
    this.diag('分析', '引擎已恢复，补分析当前局面');
    this.analyzeCurrent();
  }

  resyncFromScreen(): boolean {
    const fen = this.turn.lastFen;
    try {
      const old = this.sync.getGame();
      if (!fen) throw new Error('no screen');
      if (old) this.emit('commit', old);
      this.sync.initGame(fen, { myColor: this.sync.getMyColor() });
      this.log.info('[Bridge] 按屏幕重建对局：历史丢弃，接着走');
      if (this.context) this.context.game = this.sync.getGame();
      return true;
    } catch {
      this.log.warn('[Bridge] 按屏幕重建失败，等下一帧');
      return false;
    }
  }

  wakeLoop() {
    this.wake = true;
  }

  private resetTurn() {
    this.turn = { retried: false, dropped: 0, lastFen: '', pieces: null };
  }
}
