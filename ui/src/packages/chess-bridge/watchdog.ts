// Declares the connection lost when lost results last, and reports a loop that stopped turning or a
// bridge that reaches no sync conclusion for too long; silent while paused or minimised.
import { createLogger, type Logger } from '../chess-shared';
import type { SyncEvent } from './sync-types';

const CHECK_EVERY = 1000;
const STALL_MS = 8000;
const STALL_REPORT_EVERY = 5000;
const LOST_TEXTS: Record<string, string> = { frame: '画面丢失', recognize: '识别服务连接失败' };

export const lostText = (reason: string) => LOST_TEXTS[reason] ?? '未识别到棋盘';

export interface NoEvidence {
  kind: 'tick' | 'sync';
  stage: string | null;
  ms: number;
}

export interface WatchdogOptions {
  onLost?: (reason: string) => void;
  onNoEvidence?: (report: NoEvidence) => void;
  isActive?: () => boolean;
  getConfig?: () => { lostTimeout?: number; noEvidenceTimeout?: number };
  now?: () => number;
  setInterval?: (fn: () => void, ms: number) => unknown;
  clearInterval?: (handle: unknown) => void;
  logger?: Logger;
}

export class Watchdog {
  private readonly options: WatchdogOptions & Required<Pick<WatchdogOptions, 'onLost' | 'now'>>;
  private readonly log: Logger;
  private timer: unknown = null;
  private lastRound = 0;
  private lastEvidence = 0;
  private lastProgress = 0;
  private stallReportedAt = -Infinity;
  private silenceReportedAt = -Infinity;
  private spell: { since: number; reported: boolean } | null = null;
  private stage: string | null = null;

  constructor(options: WatchdogOptions) {
    if (!options.onLost) throw new Error('Watchdog 需要 onLost（断线上报回调）');
    this.options = { now: Date.now, ...options, onLost: options.onLost };
    this.log = options.logger ?? createLogger();
  }

  start() {
    const now = this.options.now();
    this.lastRound = this.lastEvidence = this.lastProgress = now;
    this.stallReportedAt = this.silenceReportedAt = -Infinity;
    this.spell = null;
    this.stop();
    const every = this.options.setInterval ?? ((fn, ms) => setInterval(fn, ms));
    this.timer = every(() => this.check(), CHECK_EVERY);
  }

  stop() {
    if (this.timer === null) return;
    (this.options.clearInterval ?? ((h) => clearInterval(h as ReturnType<typeof setInterval>)))(this.timer);
    this.timer = null;
  }

  heartbeat() {
    this.lastRound = this.options.now();
  }

  markStage(stage: string | null) {
    this.stage = stage;
  }

  markProgress() {
    this.lastProgress = this.options.now();
  }

  get msSinceProgress() {
    return this.options.now() - this.lastProgress;
  }

  noteResult(event: SyncEvent) {
    const now = this.options.now();
    if (event.event !== 'lost') {
      this.spell = null;
      this.lastEvidence = now;
      return;
    }
    this.spell ??= { since: now, reported: false };
    const lostTimeout = this.options.getConfig?.().lostTimeout ?? 5000;
    if (!this.spell.reported && now - this.spell.since >= lostTimeout) {
      this.spell.reported = true;
      this.log.warn(lostText(event.reason) + '持续过久，判定断线');
      this.options.onLost(event.reason);
    }
  }

  check() {
    if (this.options.isActive && !this.options.isActive()) return;
    const now = this.options.now();
    const stalled = now - this.lastRound;
    if (stalled >= STALL_MS && now - this.stallReportedAt >= STALL_REPORT_EVERY) {
      this.stallReportedAt = now;
      this.log.error('连线循环停滞：卡在 ' + (this.stage ?? '?') + ' 已 ' + Math.round(stalled / 1000) + 's 无进展');
      this.options.onNoEvidence?.({ kind: 'tick', stage: this.stage, ms: stalled });
    }
    const limit = this.options.getConfig?.().noEvidenceTimeout || 10000;
    const silent = now - this.lastEvidence;
    if (silent >= limit && now - this.silenceReportedAt >= limit) {
      this.silenceReportedAt = now;
      this.log.warn('连续 ' + Math.round(silent / 1000) + 's 没有任何同步结论（卡在 ' + (this.stage ?? 'idle') + '）');
      this.options.onNoEvidence?.({ kind: 'sync', stage: this.stage, ms: silent });
    }
  }
}
