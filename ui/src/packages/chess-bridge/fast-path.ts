// Per-frame recognition: unchanged frames answer at once, small changes are read locally in "fast"
// mode, and full recognitions are asked for only when the picture settled or motion forces one,
// never more often than the back-off allows. Confirmed boards teach the templates in the background.
import { createLogger, type Logger, type Side } from '../chess-shared';
import type { Game, Variant } from '../chess-game';
import { Differ } from './differ';
import { boardKey, parseCells } from './feature-text';
import { observeLocally, type Detail } from './local-observation';
import { RateGate } from './rate-gate';
import { boardOf, cellsDiffering, plausibleJieqi, readScreenFen } from './screen-board';

const BIG_SWAP = 20;
const SETTLE_STILL = 2;
const FULL_INTERVAL = 250;
const IDLE_INTERVAL = 1000;
const BACKOFF_CAP = 1000;
const MOTION_FORCE_MS = 1000;
const SKIP_FULL_MS = 1000;
const SLOW_MS = 1000;
const LEARN_QUEUE = 8;
const DRIFT_MOVE = 0.08;
const DRIFT_GRID = 0.06;
const DRIFT_ANCHOR = 0.12;
const LOG_EVERY = 2000;

export interface BoardRect {
  left: number;
  top: number;
  gridWidth: number;
  gridHeight: number;
  width?: number;
  height?: number;
  radius?: number;
}

export interface Recognition {
  fen: string;
  board?: BoardRect | null;
  boardDetected?: boolean;
  fingerprint?: string;
  unknownCells?: number[];
}

export interface Outcome {
  recognized: Recognition | null;
  changed: boolean;
  skipped: boolean;
  stale: boolean;
  source: 'full' | 'fast' | null;
  fingerprint: string;
  still: boolean;
  stillFrames: number;
  boardKey: string;
  unknownCells: number[];
  detail?: Detail | null;
  moves?: string[];
  settleFrames?: number;
  recognizeFailed?: boolean;
}

export interface RecognizeContext {
  config?: { recognizeMode?: string } | null;
  game?: Game | null;
  myColor?: Side | null;
  skipFull?: boolean;
}

export interface FastPathOptions {
  full?: (fingerprint: string) => Promise<Recognition | null | undefined>;
  differ?: Differ;
  features?: (fingerprint: string, screenCells: number[]) => Promise<string>;
  variant?: Variant;
  logger?: Logger;
  now?: () => number;
}

type Resolved =
  | { kind: 'skip'; stale?: boolean }
  | { kind: 'full'; recognized: Recognition }
  | { kind: 'fast'; recognized: Recognition; moves: string[]; detail: Detail | null; settleFrames: number };

export class FastPathRecognizer {
  readonly differ: Differ;
  private readonly full: NonNullable<FastPathOptions['full']>;
  private readonly features?: FastPathOptions['features'];
  private readonly jieqi: boolean;
  private readonly log: Logger;
  private readonly now: () => number;
  private readonly gate = new RateGate(LOG_EVERY);
  private stillFrames = 0;
  private movingRun = 0;
  private motionStart: number | null = null;
  private motionForced = 0;
  private inFlight = false;
  private last: Recognition | null = null;
  private cached: { key: string; result: Recognition } | null = null;
  private lastRect: BoardRect | null = null;
  private anchorRect: BoardRect | null = null;
  private lastFullAt = -Infinity;
  private failures = 0;
  private skipSince: number | null = null;
  private outOfStepSince: number | null = null;
  private frameUnknown: number[] = [];
  private queue: { token: number; run: () => Promise<void> }[] = [];
  private learning: Promise<void> | null = null;
  private token = 0;
  private lastFastLog = '';

  constructor(options: FastPathOptions) {
    if (!options.full) throw new Error('FastPathRecognizer 需要 full（全量识别器）');
    this.full = options.full;
    this.features = options.features;
    this.jieqi = options.variant === 'jieqi';
    this.log = options.logger ?? createLogger();
    this.now = options.now ?? Date.now;
    this.differ = options.differ ?? new Differ({ logger: this.log, now: this.now });
  }

  async recognize(frame: { fingerprint: string }, context: RecognizeContext = {}): Promise<Outcome> {
    const now = this.now();
    const text = frame.fingerprint;
    const check = this.differ.check(text);
    const runBefore = this.movingRun;
    if (check.still) {
      this.stillFrames++;
      this.motionForced = 0;
      if (this.stillFrames >= SETTLE_STILL) {
        this.movingRun = 0;
        this.motionStart = null;
      }
    } else {
      this.stillFrames = 0;
      if (check.changedCells?.length) {
        this.movingRun++;
        this.motionStart ??= now;
      }
      this.cached = null;
    }
    this.frameUnknown = [];
    const base = { fingerprint: text, still: check.still, boardKey: check.boardKey, changed: check.changed };
    const answer = (recognized: Recognition | null, extra: Partial<Outcome> = {}): Outcome => {
      const outcome: Outcome = {
        recognized, skipped: false, stale: false, source: null, stillFrames: this.stillFrames, ...base,
        unknownCells: [...new Set([...this.frameUnknown, ...(recognized?.unknownCells ?? [])])], ...extra,
      };
      if (extra.source === 'full' && recognized?.board && this.drifted(recognized.board)) {
        outcome.still = false;
        outcome.stillFrames = 0;
      }
      return outcome;
    };

    const game = context.game ?? null;
    const outOfStep = !!game && !!this.last && layoutDiffers(this.last.fen, game.position.board);
    if (outOfStep) this.outOfStepSince ??= now;
    else this.outOfStepSince = null;
    const slow = this.outOfStepSince !== null && now - this.outOfStepSince >= SLOW_MS;
    if (!check.changed && game && !slow) return answer(this.last);

    const bigSwap = (check.changedCells?.length ?? 0) >= BIG_SWAP;
    const settled = check.still && (runBefore < SETTLE_STILL || this.stillFrames >= SETTLE_STILL);
    const backoff = this.motionForced ? Math.min(BACKOFF_CAP, 250 * 2 ** (this.motionForced - 1)) : BACKOFF_CAP;
    const forced = bigSwap && this.motionStart !== null && now - this.motionStart >= MOTION_FORCE_MS && now - this.lastFullAt >= backoff;
    const wanted = settled || check.changedCells === null || forced;

    let resolved: Resolved;
    try {
      resolved = await this.resolve({ text, check, game, context, now, slow, bigSwap, wanted, forced });
    } catch (err) {
      this.log.warn('识别失败', (err as Error)?.message ?? err);
      return answer(this.last, { recognizeFailed: true });
    }
    if (resolved.kind === 'skip') return answer(this.last, { skipped: true, stale: !!resolved.stale });
    if (resolved.kind === 'full') return answer(resolved.recognized, { source: 'full' });
    const { recognized, moves, detail, settleFrames } = resolved;
    return answer(recognized, { source: 'fast', moves, detail, settleFrames });
  }

  private async resolve(r: {
    text: string; check: ReturnType<Differ['check']>; game: Game | null; context: RecognizeContext; now: number;
    slow: boolean; bigSwap: boolean; wanted: boolean; forced: boolean;
  }): Promise<Resolved> {
    const { text, check, game, context, now } = r;
    if (context.config?.recognizeMode === 'fast' && this.last && game && check.changedCells) {
      const seen = await observeLocally({
        differ: this.differ, position: game.position, myColor: context.myColor ?? game.position.side, text,
        unchangedBlocks: check.unchangedBlocks, jieqi: this.jieqi,
        fetchDetail: this.features ? async (cells) => this.differ.parseDetail(await this.features!(text, cells)) : undefined,
        warn: (line) => this.log.warn(line),
        noteHighlight: (cell) => this.gate.pass('highlight', now) && this.log.info('[FastPath] 单格变化按高亮忽略 格' + cell),
      });
      if (seen.ok) {
        const line = seen.moves.join('+');
        if (line && line !== this.lastFastLog) this.log.info('[FastPath] 本地观察提交 ' + line);
        if (line) this.lastFastLog = line;
        const recognized = { fen: seen.fen, board: this.last.board, boardDetected: true, fingerprint: text };
        return { kind: 'fast', recognized, moves: seen.moves, detail: seen.detail, settleFrames: seen.settleFrames };
      }
      this.frameUnknown = seen.unknownCells;
      if (this.gate.pass('decline', now)) this.log.info('[FastPath] 本地观察跳过：' + seen.why);
    }
    if (context.skipFull) {
      this.skipSince ??= now;
      if (now - this.skipSince < SKIP_FULL_MS) return { kind: 'skip' };
    } else this.skipSince = null;
    if (!r.wanted && (r.bigSwap || now - this.lastFullAt < IDLE_INTERVAL)) return { kind: 'skip' };
    if (game && this.cached && this.cached.key === check.boardKey && this.cached.result.board) return { kind: 'full', recognized: this.cached.result };
    const interval = Math.min(BACKOFF_CAP, (!this.last || r.slow ? IDLE_INTERVAL : FULL_INTERVAL) * 2 ** this.failures);
    if (this.inFlight || now - this.lastFullAt < interval) return { kind: 'skip' };

    this.inFlight = true;
    this.lastFullAt = now;
    if (r.forced) this.motionForced++;
    let result: Recognition | null | undefined;
    try {
      result = await this.full(text);
    } catch (err) {
      this.failures++;
      throw err;
    } finally {
      this.inFlight = false;
    }
    if (!result) return { kind: 'skip', stale: true };
    this.failures = 0;
    this.skipSince = null;
    if (result.boardDetected && this.validFen(result.fen)) this.cached = { key: check.boardKey, result };
    return { kind: 'full', recognized: result };
  }

  private validFen(fen: string | undefined): boolean {
    if (!fen || 'error' in readScreenFen(fen)) return false;
    if (!this.jieqi) return true;
    const board = boardOf(fen);
    return !!board && plausibleJieqi(board);
  }

  // A board rectangle that jumped: the templates no longer fit the picture.
  private drifted(rect: BoardRect): boolean {
    const previous = this.lastRect;
    this.lastRect = rect;
    this.anchorRect ??= rect;
    if (previous && closeTo(previous, rect, DRIFT_MOVE, DRIFT_GRID, 2)) return false;
    const anchor = this.anchorRect;
    if (closeTo(anchor, rect, DRIFT_ANCHOR, DRIFT_ANCHOR, 3)) return false;
    this.log.warn(
      '[FastPath] 棋盘网格跳变，弃库重建（下一帧整盘重认）: left ' + anchor.left + '→' + rect.left + ', top ' + anchor.top + '→' + rect.top +
        ', grid ' + anchor.gridWidth + '×' + anchor.gridHeight + '→' + rect.gridWidth + '×' + rect.gridHeight,
    );
    this.anchorRect = rect;
    this.differ.reset();
    this.stillFrames = 0;
    return true;
  }

  commit(outcome: Outcome): boolean {
    const recognized = outcome.recognized;
    if (!recognized?.boardDetected || !this.validFen(recognized.fen) || !boardOf(recognized.fen)?.some((p) => p)) return true;
    if (outcome.source !== 'fast' && recognized.fingerprint && boardKey(parseCells(recognized.fingerprint)) !== outcome.boardKey) return false;
    const text = outcome.fingerprint;
    const fen = recognized.fen;
    const differ = this.differ;
    if (outcome.source === 'fast') {
      const detail = outcome.detail;
      this.enqueue(async () => {
        if (detail) differ.buildDetailTemplates(detail.samples, detail.screenCells, fen);
        differ.buildTemplates(text, fen);
      });
    } else {
      this.enqueue(async () => {
        differ.calibrate(text, fen);
        differ.buildTemplates(text, fen);
        if (!this.features) return;
        const screenCells = Array.from({ length: 90 }, (_, i) => i);
        try {
          differ.buildDetailTemplates(differ.parseDetail(await this.features(text, screenCells)), screenCells, fen);
        } catch {
          this.log.warn('细节模板获取失败（退回描述子分类）');
        }
      });
    }
    differ.update(text);
    this.last = recognized;
    return true;
  }

  private enqueue(run: () => Promise<void>) {
    this.queue.push({ token: this.token, run });
    if (this.queue.length > LEARN_QUEUE) this.queue.shift();
    this.learning ??= this.drain();
  }

  private async drain() {
    while (this.queue.length) {
      const task = this.queue.shift()!;
      if (task.token !== this.token) continue;
      try {
        await task.run();
      } catch (err) {
        this.log.warn('识别学习失败（不阻塞同步）', (err as Error)?.message ?? err);
      }
    }
    this.learning = null;
  }

  // Resolves once the queued learning has run.
  async learned() {
    while (this.learning) await this.learning;
  }

  get lastRecognition() {
    return this.last;
  }

  reset() {
    this.token++;
    this.queue = [];
    this.differ.reset();
    this.stillFrames = 0;
    this.movingRun = 0;
    this.motionStart = null;
    this.motionForced = 0;
    this.last = null;
    this.cached = null;
    this.lastRect = null;
    this.anchorRect = null;
    this.lastFullAt = -Infinity;
    this.failures = 0;
    this.skipSince = null;
    this.outOfStepSince = null;
    this.frameUnknown = [];
    this.lastFastLog = '';
  }
}

function layoutDiffers(fen: string, board: string[]) {
  const shown = boardOf(fen);
  return !shown || cellsDiffering(shown, board).length > 0;
}

function closeTo(a: BoardRect, b: BoardRect, move: number, grid: number, minMove: number) {
  const smaller = Math.min(a.gridWidth, a.gridHeight);
  const shift = Math.max(minMove, move * smaller);
  const gridOk = (x: number, y: number) => Math.abs(y - x) <= grid * x;
  return Math.abs(a.left - b.left) <= shift && Math.abs(a.top - b.top) <= shift && gridOk(a.gridWidth, b.gridWidth) && gridOk(a.gridHeight, b.gridHeight);
}
