// Automatic play: on the user's turn the recommended move is clicked into the client after the
// turn's step delay, recorded as a commitment, re-clicked while the screen shows no effect and given
// up after two retries.
import { createLogger, toChinese, type Logger } from '../chess-shared';
import { gameStatus, playMove, positionFen } from '../chess-game';
import type { BridgeConfig, StepTime } from './bridge-config';
import { BridgePlugin, type BridgeContext, type Recommendation } from './bridge-plugin';
import type { Mover } from './mover';
import { sameTurn } from './screen-board';
import type { SyncEvent } from './sync-types';

const FIRST_RETRY_MS = 1500;
const MAX_BACKOFF = 4;
const MAX_RETRIES = 2;
const JITTER = 0.15;
const MINUTE = 60000;

export interface AutoClickOptions {
  logger?: Logger;
  now?: () => number;
  random?: () => number;
  setTimeout?: (fn: () => void, ms: number) => unknown;
}

export function stepDelayMs(stepTime: StepTime | undefined, plies: number, gameAgeMs: number): number {
  const fullMove = Math.floor(plies / 2) + 1;
  const { opening, elapsed } = stepTime ?? {};
  if (opening?.enabled && fullMove <= (opening.rounds ?? 0)) return (opening.seconds ?? 0) * 1000;
  if (elapsed?.enabled && gameAgeMs >= (elapsed.minutes ?? 0) * MINUTE) return (elapsed.seconds ?? 0) * 1000;
  return 0;
}

export const retryWaitMs = (pollInterval: number | undefined, retries: number) =>
  Math.max(FIRST_RETRY_MS, 2 * (pollInterval || 500)) * Math.min(2 ** retries, MAX_BACKOFF);

export class AutoClickPlugin extends BridgePlugin {
  private readonly log: Logger;
  private readonly now: () => number;
  private readonly random: () => number;
  private readonly later: (fn: () => void, ms: number) => unknown;
  private retries = 0;
  private turnFen = '';
  private turnStart = 0;
  private stepDelay: number | null = null;
  private transitionSeen = false;
  private reported: number | null = null;
  private gameStart: number | null = null;
  private probedFen: string | null = null;
  private shownFen: string | null = null;
  private timer: { fen: string; at: number } | null = null;

  constructor(
    private readonly mover: Mover | undefined,
    options: AutoClickOptions = {},
  ) {
    super('AutoClickPlugin');
    if (!mover) throw new Error('AutoClickPlugin 需要 mover（点击执行器）');
    this.log = options.logger ?? createLogger();
    this.now = options.now ?? Date.now;
    this.random = options.random ?? Math.random;
    this.later = options.setTimeout ?? ((fn, ms) => setTimeout(fn, ms));
  }

  onSync(context: BridgeContext, event: SyncEvent) {
    if (event.event === 'lost' || event.event === 'occluded') return;
    this.consider(context, event);
  }

  onRecommendation(context: BridgeContext, _recommendation: Recommendation) {
    this.consider(context, null);
  }

  override onStop(context?: BridgeContext) {
    this.retries = 0;
    this.turnFen = '';
    this.stepDelay = null;
    this.transitionSeen = false;
    this.reported = null;
    this.gameStart = null;
    this.probedFen = null;
    this.shownFen = null;
    this.timer = null;
    return super.onStop(context);
  }

  private consider(context: BridgeContext, event: SyncEvent | null) {
    const now = this.now();
    if (event?.event === 'newGame' || this.gameStart === null) this.gameStart = now;
    if (context.isRootTurnKnown()) this.probedFen = null;
    const game = context.game;
    if (!game || gameStatus(game.position).over || game.position.side !== context.myColor) return;
    const config = context.config;
    const fen = positionFen(game.position);
    if (fen !== this.turnFen) {
      this.turnFen = fen;
      this.turnStart = now;
      this.stepDelay = null;
      this.transitionSeen = false;
      this.retries = 0;
    }

    let retryMove: string | null = null;
    const commitment = context.getCommitment();
    if (!commitment) this.retries = 0;
    else if (commitment.verdict === 'pending' || commitment.verdict === 'unfulfilled') {
      const pending = commitment.verdict === 'pending';
      if (pending && !commitment.stale) return;
      if (this.retries >= MAX_RETRIES) {
        if (this.reported !== commitment.at) {
          this.reported = commitment.at;
          this.log.warn(
            pending
              ? '点击 ' + commitment.move + ' 后 ' + Math.round(commitment.ageMs / 1000) + 's 没有任何新证据：不判成功，同通道重发'
              : '连续 ' + MAX_RETRIES + ' 次未兑现（' + commitment.move + '），停止重试并上报',
          );
        }
        if (!pending) return;
        context.releaseCommitment('同通道重发用完仍无证据');
        this.retries = 0;
        context.resyncFromScreen();
        return;
      }
      const wait = retryWaitMs(config.pollInterval, this.retries) - (now - commitment.at);
      if (wait > 0) return this.wakeLater(context, fen, wait);
      retryMove = commitment.move;
    }

    const recommendation = context.getRecommendation();
    let move = retryMove ?? (recommendation && sameTurn(recommendation.fen, fen) ? recommendation.move : null);
    if (event?.event === 'transition') {
      this.transitionSeen = true;
      return;
    }
    if (!move) move = this.probe(context, config, fen);
    if (!move) return;

    if (!config.autoClick) {
      if (this.shownFen !== fen) this.log.info('推荐 ' + toChinese(game.position.board, move));
      this.shownFen = fen;
      return;
    }

    if (this.stepDelay === null) {
      const base = stepDelayMs(config.stepTime, game.line().length, now - (this.gameStart ?? now));
      this.stepDelay = base > 0 ? base * (1 - JITTER + 2 * JITTER * this.random()) : 0;
    }
    const waitStep = this.turnStart + this.stepDelay - now;
    if (waitStep > 0) return this.wakeLater(context, fen, waitStep);

    let expectFen: string;
    try {
      expectFen = positionFen(playMove(game.position, move).position);
    } catch {
      this.log.warn('推荐着法无法推演预期局面，不点击: ' + move);
      return;
    }
    if (retryMove) this.retries++;
    if (!context.commitAction(move, expectFen)) {
      this.log.info('账本未收承诺，不点击：' + move);
      return;
    }
    this.play(context, config, move);
  }

  private play(context: BridgeContext, config: Readonly<BridgeConfig>, move: string) {
    const t0 = this.now();
    this.mover!.move(move, config).then(
      async () => {
        if (config.perf?.enabled) this.log.info('[PERF] 走子 ' + (this.now() - t0) + 'ms');
        context.wakeLoop();
        for (const point of config.clickPoints ?? []) {
          try {
            await this.mover!.appendClick(point, config);
          } catch {
            this.log.warn('追加点击「' + (point.name || 'click') + '」失败');
          }
        }
      },
      () => {
        this.log.warn('走子操作失败');
        context.wakeLoop();
      },
    );
  }

  // A wait inside the turn: looked at again when it is over, if the turn is still the same.
  private wakeLater(context: BridgeContext, fen: string, ms: number) {
    const at = this.now() + ms;
    if (this.timer && this.timer.fen === fen && this.timer.at <= at) return;
    this.timer = { fen, at };
    this.later(() => {
      if (this.timer?.at === at) this.timer = null;
      if (this.context && this.turnFen === fen) this.consider(context, null);
    }, ms);
  }

  private probe(context: BridgeContext, config: Readonly<BridgeConfig>, fen: string): string | null {
    const game = context.game!;
    if (context.isRootTurnKnown() || !config.autoClick || config.coldStartProbe === false || game.line().length) return null;
    if (this.probedFen === fen || this.transitionSeen) return null;
    if (config.noEvidenceTimeout > 0 && context.rootAgeMs() < config.noEvidenceTimeout) return null;
    const move = context.probeMove();
    if (!move) return null;
    this.probedFen = fen;
    this.log.info('[冷启动] 轮次未知且无新证据，走一步短着取证：' + move);
    return move;
  }
}
