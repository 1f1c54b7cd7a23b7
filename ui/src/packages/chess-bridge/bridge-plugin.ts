// The plug-in contract of the bridge and the plug-ins every bridge has: the base class that keeps the
// context and its subscriptions, the sync logger and the per-frame timing report.
import { createLogger, type Logger, type Side } from '../chess-shared';
import { gameStatus, type Game } from '../chess-game';
import type { BridgeConfig } from './bridge-config';
import type { Commitment, SyncEvent } from './sync-types';
import { lostText } from './watchdog';

export interface Recommendation {
  fen: string;
  move: string;
  [member: string]: unknown;
}

export interface BridgeContext {
  game: Game | null;
  config: Readonly<BridgeConfig>;
  myColor: Side | null;
  coordManager: unknown;
  applyConfig(partial: Partial<BridgeConfig>): void;
  getRecommendation(): Recommendation | null;
  commitAction(move: string, expectFen: string): (Commitment & { ageMs: number; stale: boolean }) | null;
  getCommitment(): (Commitment & { ageMs: number; stale: boolean }) | null;
  releaseCommitment(reason?: string): void;
  isRootTurnKnown(): boolean;
  rootAgeMs(): number;
  probeMove(): string | null;
  resyncFromScreen(): boolean;
  wakeLoop(): void;
}

// What a plug-in sees of the bridge.
export interface BridgeHost {
  on(event: string, handler: (payload: any) => void): () => void;
  emit(event: string, payload?: unknown): void;
}

export interface Plugin {
  name?: string;
  onStart?(context: BridgeContext, bridge: BridgeHost): unknown;
  onSync?(context: BridgeContext, event: SyncEvent): unknown;
  onRecommendation?(context: BridgeContext, recommendation: Recommendation): unknown;
  onStop?(context: BridgeContext): unknown;
}

export class BridgePlugin implements Plugin {
  protected context: BridgeContext | null = null;
  protected bridge: BridgeHost | null = null;
  private subscriptions: (() => void)[] = [];

  constructor(readonly name: string = 'BridgePlugin') {}

  onStart(context: BridgeContext, bridge: BridgeHost): unknown {
    this.context = context;
    this.bridge = bridge;
    return undefined;
  }

  onStop(_context?: BridgeContext): unknown {
    for (const off of this.subscriptions.reverse()) off();
    this.subscriptions = [];
    this.context = null;
    this.bridge = null;
    return undefined;
  }

  subscribe(event: string, handler: (payload: any) => void) {
    if (!this.bridge) throw new Error('BridgePlugin 尚未启动');
    this.subscriptions.push(this.bridge.on(event, handler));
  }

  emit(event: string, payload?: unknown) {
    this.bridge?.emit(event, payload);
  }
}

export class LoggerPlugin extends BridgePlugin {
  private lostReason: string | null = null;
  private occluded = false;

  constructor(private readonly log: Logger = createLogger()) {
    super('LoggerPlugin');
  }

  onSync(context: BridgeContext, event: SyncEvent) {
    if (event.event === 'lost') {
      if (this.lostReason !== event.reason) this.log.warn(lostText(event.reason));
      this.lostReason = event.reason;
      this.occluded = false;
      return;
    }
    if (event.event === 'occluded') {
      if (!this.occluded) this.log.info('等待棋盘（结算页/遮挡）');
      this.occluded = true;
      this.lostReason = null;
      return;
    }
    this.lostReason = null;
    this.occluded = false;
    if (event.event === 'newGame') this.log.info(event.reused ? '同一局开新分支' : '新对局');
    if (event.event === 'move' && context.game && gameStatus(context.game.position).over) this.log.info('对局结束');
  }
}

export interface PerfReport {
  spans: Record<string, number>;
  total: number;
  event: string | null;
}

const SLOW_FRAME = 500;
const REPORT_EVERY = 100;
export const percentileOf = (sorted: number[], p: number) => sorted[Math.max(0, Math.ceil(sorted.length * p) - 1)];

export class PerfPlugin extends BridgePlugin {
  private frames: PerfReport[] = [];

  constructor(private readonly log: Logger = createLogger()) {
    super('PerfPlugin');
  }

  override onStart(context: BridgeContext, bridge: BridgeHost) {
    super.onStart(context, bridge);
    this.subscribe('perf', (report: PerfReport) => this.note(report));
    return undefined;
  }

  private note(report: PerfReport) {
    const entries = Object.entries(report.spans);
    const busy = entries.filter(([name]) => name !== 'idle').reduce((sum, [, ms]) => sum + ms, 0);
    if (busy >= SLOW_FRAME) {
      const parts = entries.map(([name, ms]) => name + '=' + Math.round(ms) + 'ms').join(' ');
      this.log.warn('[PERF] 慢帧 ' + Math.round(busy) + 'ms event=' + report.event + ' | ' + parts);
    }
    this.frames.push(report);
    if (this.frames.length < REPORT_EVERY) return;
    const names = [...new Set(this.frames.flatMap((f) => Object.keys(f.spans)))];
    const totals = this.frames.map((f) => f.total);
    const averageTotal = totals.reduce((a, b) => a + b, 0) / totals.length;
    const line = (name: string, values: number[]) => {
      const sorted = [...values].sort((a, b) => a - b);
      const average = values.reduce((a, b) => a + b, 0) / values.length;
      const share = averageTotal ? Math.round((average / averageTotal) * 100) : 0;
      return `${name}: p50=${percentileOf(sorted, 0.5).toFixed(1)} p95=${percentileOf(sorted, 0.95).toFixed(1)} avg=${average.toFixed(1)} max=${sorted[sorted.length - 1].toFixed(1)} 占比=${share}%`;
    };
    const lines = names.map((name) => line(name, this.frames.map((f) => f.spans[name] ?? 0)));
    this.log.info(['[PERF] ' + this.frames.length + ' 帧统计', ...lines, line('total', totals)].join('\n'));
    this.frames = [];
  }

  override onStop(context?: BridgeContext) {
    this.frames = [];
    return super.onStop(context);
  }
}
