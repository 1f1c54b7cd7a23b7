// The bridge's move recommendation: a book move while the game is in book, else the engine's,
// cached and shared, kept clear of moves the repetition rules forbid, pondered on the opponent's
// time, and with the scores of earlier moves filled in while the engine idles.
import { createLogger } from '../chess-shared';
import { buildOptions, MATE_SCORE, type AnalysisConfig, type AnalyzeOptions } from './analyzer-options';
import { pickBookMove, type BookEntry, type Random } from './book-pick';
import { bridgeDiagnostics, type DiagnosticsRing } from './diagnostics';

export const CACHE_SIZE = 512;
export const SHARE_MS = 300;
export const BOOK_RETRY_MS = 200;
export const OPPONENT_DEPTH = 10;
export const BACKFILL_DELAY_MS = 800;
export const BACKFILL_BUDGET_MS = 1000;
export const AVOID_ROUNDS = 3;
const DIAG_CATEGORY = '分析';
const log = createLogger('Bridge');

export interface EngineResult {
  bestmove: string | null;
  ponder: string | null;
  score: { cp?: number; mate?: number } | null;
  depth: number | null;
  time: number | null;
  infos?: unknown[];
}

export interface AnalyzerEngine {
  search(fen: string, options: { depth?: number; movetime?: number; searchmoves?: string[] }): Promise<EngineResult>;
  stop(): Promise<void>;
  startPonder?(fen: string, ponderMove: string, options: { depth?: number; movetime?: number }): Promise<void>;
  stopPonder?(): Promise<void>;
  clearAnalysisData(): void;
  readonly isSearching: boolean;
  readonly isIdle: boolean;
  readonly isPondering: boolean;
}

export interface BookService {
  queryAll(fen: string, options?: { timeout?: number }): Promise<BookEntry[] | null | undefined>;
}

export interface RuleAnswer {
  code: string;
  forbiddenMoves: string[];
  warning?: boolean;
}

// What the analyzer reads of the bridge's game.
export interface AnalyzerGame {
  fen: string;
  ply: number;
  legalMoves: string[];
  jieqi: boolean;
  myTurn: boolean;
  over: boolean;
  autoPlay: boolean;
  // The moves the rules forbid the user after `move`.
  forbidden(move: string): RuleAnswer | null;
  notation(move: string): string;
  // The position after moves from the game's position, for pondering.
  after(moves: string[]): string | null;
  // The played moves, for the backfill of scores.
  moves: { fen?: string; score?: number }[];
  setMoveScore(index: number, score: number, mate: number | undefined): void;
}

export interface MoveRecommendation {
  bestmove: string | null;
  source: 'library' | 'engine';
  score: number | { cp?: number; mate?: number } | null | undefined;
  ponder: string | null;
  moves: BookEntry[];
  details?: { libraryInfo: { moveCount: number; source: 'local' | 'cloud'; mirrored: boolean } };
  infos?: unknown[];
  depth?: number | null;
  fen: string;
  normalizedScore?: number;
  normalizedMate?: number;
}

export interface AnalyzerDeps {
  engineService: AnalyzerEngine;
  cloudLibraryService?: BookService | null;
  localLibraryService?: BookService | null;
  // The bridge's analysis configuration; null: no analysis.
  config: () => AnalysisConfig | null;
  emit: (event: 'analysis', recommendation: Partial<MoveRecommendation> & { fen: string }) => void;
  random?: Random;
  now?: () => number;
  // Told whenever the search cache is emptied, so that what is kept beside it can go too.
  onCacheCleared?: () => void;
  // Where the analysis leaves its trail; the page's ring unless another is given.
  diagnostics?: Pick<DiagnosticsRing, 'add'>;
  // The bridge's per-frame timing: on, the time to each recommendation of the user's turn is logged.
  timingOn?: () => boolean;
}

const RULE_NAMES: Record<string, string> = {
  PERPETUAL_CHECK: '长将', PERPETUAL_CAPTURE: '长捉', PERPETUAL_MATE: '长杀', CHECK_MATING: '一将一杀', CHECK_CHASE: '一将一捉', MATE_CHASE: '一杀一捉',
};
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const real = (move: string | null | undefined): move is string => !!move && move !== 'nobestmove' && move !== '0000';

export function normalise(score: MoveRecommendation['score']): { score?: number; mate?: number } {
  if (typeof score === 'number') return { score };
  if (!score) return {};
  if (score.mate !== undefined) return { score: score.mate > 0 ? MATE_SCORE : -MATE_SCORE, mate: score.mate };
  if (score.cp !== undefined) return { score: score.cp };
  return {};
}

export class Analyzer {
  active = false;
  private token = 0;
  private autoBan = new Set<string>();
  private lastScore: number | null = null;
  private cache = new Map<string, MoveRecommendation>();
  private pending = new Map<string, { at: number; result: Promise<MoveRecommendation> }>();
  private banMove: () => string | null = () => null;
  private live: { token: number; fen: string; startedAt: number } | null = null;
  private backfillTimer: ReturnType<typeof setTimeout> | undefined;
  private backfilling = false;
  private engine: AnalyzerEngine;
  private random: Random;
  private now: () => number;
  private diagnostics: Pick<DiagnosticsRing, 'add'>;

  constructor(private deps: AnalyzerDeps) {
    if (!deps?.engineService) throw new Error('engineService 不能为空');
    this.engine = deps.engineService;
    this.random = deps.random ?? Math.random;
    this.now = deps.now ?? Date.now;
    this.diagnostics = deps.diagnostics ?? bridgeDiagnostics;
  }

  private diag(msg: string, data?: unknown) {
    this.diagnostics.add(DIAG_CATEGORY, msg, data);
  }

  get canPonder() {
    return typeof this.engine.startPonder === 'function' && typeof this.engine.stopPonder === 'function';
  }

  setBanMoveProvider(provider: () => string | null) {
    this.banMove = provider;
  }

  buildAnalyzeOptions(game: AnalyzerGame): AnalyzeOptions | null {
    const config = this.deps.config();
    if (!config) return null;
    const excluded = [...this.autoBan];
    const banned = this.banMove();
    if (banned) excluded.push(banned);
    return buildOptions(config, game, this.lastScore, excluded);
  }

  getAnalysisState() {
    if (!this.live) return { active: false };
    return { active: true, fen: this.live.fen, startedAt: this.live.startedAt, elapsed: this.now() - this.live.startedAt };
  }

  async analyze(fen: string, options: AnalyzeOptions): Promise<MoveRecommendation> {
    const cacheable = !options.searchmoves;
    const ply = options.ply ?? '-';
    const limit = options.depth !== undefined ? `d${options.depth}` : options.movetime !== undefined ? `t${options.movetime}` : 'dyn';
    const key = `${ply}|${fen}|${limit}`;
    const mateKey = `mate|${ply}|${fen}`;
    if (cacheable) {
      const hit = this.fromCache(key) ?? this.fromCache(mateKey);
      if (hit) return hit;
      const shared = this.pending.get(key);
      if (shared && this.now() - shared.at < SHARE_MS) return shared.result;
    }
    const result = this.choose(fen, options);
    if (cacheable) this.pending.set(key, { at: this.now(), result });
    try {
      const recommendation = await result;
      if (cacheable && recommendation.source === 'engine' && real(recommendation.bestmove)) {
        this.remember(key, recommendation);
        if (typeof recommendation.score === 'object' && recommendation.score?.mate !== undefined) this.remember(mateKey, recommendation);
      }
      return recommendation;
    } finally {
      if (this.pending.get(key)?.result === result) this.pending.delete(key);
    }
  }

  async onSync(game: AnalyzerGame, kind: 'newGame' | 'move') {
    const token = ++this.token;
    this.autoBan.clear();
    await this.interrupt();
    if (game.over) {
      await this.stopPonderQuietly();
      this.deps.emit('analysis', { bestmove: null, fen: game.fen });
      return;
    }
    if (!game.myTurn && this.engine.isPondering) return;
    if (kind === 'newGame') {
      this.engine.clearAnalysisData();
      this.lastScore = null;
      this.clearCache();
      await this.stopPonderQuietly();
    }
    const options = this.buildAnalyzeOptions(game);
    if (!options) return;
    if (!game.myTurn) {
      options.depth = OPPONENT_DEPTH;
      delete options.movetime;
    }
    await this.run(game, options, token);
  }

  async analyzeCurrent(game: AnalyzerGame) {
    if (!this.active || game.over || !game.myTurn) return;
    const token = ++this.token;
    this.autoBan.clear();
    await this.interrupt();
    this.diag('补分析当前局面', { fen: game.fen });
    const options = this.buildAnalyzeOptions(game);
    if (options) await this.run(game, options, token);
  }

  async reanalyze(game: AnalyzerGame): Promise<MoveRecommendation | null> {
    const options = this.buildAnalyzeOptions(game);
    return options ? this.analyze(game.fen, options) : null;
  }

  async stopSearch() {
    await this.engine.stop();
  }

  onStart() {
    this.active = true;
  }

  async onStop() {
    this.active = false;
    this.token++;
    clearTimeout(this.backfillTimer);
    this.backfilling = false;
    this.live = null;
    this.autoBan.clear();
    this.lastScore = null;
    this.clearCache();
    await this.stopPonderQuietly();
    await this.engine.stop().catch(() => undefined);
  }

  private clearCache() {
    this.cache.clear();
    this.pending.clear();
    this.deps.onCacheCleared?.();
  }

  private fromCache(key: string): MoveRecommendation | undefined {
    const hit = this.cache.get(key);
    if (hit) this.remember(key, hit);
    return hit;
  }

  private remember(key: string, value: MoveRecommendation) {
    this.cache.delete(key);
    this.cache.set(key, value);
    while (this.cache.size > CACHE_SIZE) this.cache.delete(this.cache.keys().next().value as string);
  }

  private async choose(fen: string, options: AnalyzeOptions): Promise<MoveRecommendation> {
    const outOfBook = typeof options.maxBookRound === 'number' && (options.ply ?? 0) > 2 * options.maxBookRound;
    if (!outOfBook) {
      const allowed = options.searchmoves ?? options.legalMoves ?? [];
      const books: [BookService | null | undefined, 'local' | 'cloud', string, { timeout: number } | undefined][] = [
        [this.deps.localLibraryService, 'local', '本地库', undefined],
        [this.deps.cloudLibraryService, 'cloud', '云库', { timeout: options.cloudTimeout ?? 5000 }],
      ];
      for (const [service, source, label, query] of books) {
        if (!service) continue;
        const entries = await this.queryBook(service, label, fen, query);
        const pick = entries && pickBookMove(entries, allowed, this.deps.config()?.moveSelectionStrategy ?? 'bestScore', this.random);
        if (entries && pick) {
          return {
            bestmove: pick.notation, source: 'library', score: pick.score, ponder: null, moves: entries, fen,
            details: { libraryInfo: { moveCount: entries.length, source, mirrored: entries.some((e) => e.mirrored) } },
          };
        }
      }
    }
    const result = await this.engine.search(fen, { depth: options.depth, movetime: options.movetime, searchmoves: options.searchmoves });
    return {
      bestmove: result.bestmove ?? 'nobestmove', source: 'engine', score: result.score, ponder: result.ponder, moves: [],
      infos: result.infos, depth: result.depth, fen,
    };
  }

  private async queryBook(service: BookService, label: string, fen: string, options?: { timeout: number }) {
    let entries: BookEntry[] | null | undefined;
    let retried = false;
    try {
      entries = await service.queryAll(fen, options);
    } catch (error) {
      log.warn(`[${label}] 查询失败，快速重试一次:`, error);
      await sleep(BOOK_RETRY_MS);
      retried = true;
      try {
        entries = await service.queryAll(fen, options);
      } catch (again) {
        log.warn(`[${label}] 重试仍失败，本轮转引擎:`, again);
        return null;
      }
    }
    if (!entries?.length) {
      log.info(`[${label}] ${retried ? '重试后仍无着法' : '该局面库中无着法'}: ${fen.slice(0, 30)}...`);
      return null;
    }
    return entries;
  }

  private async interrupt() {
    if (!this.engine.isSearching) return;
    this.diag('打断在途搜索（新分析接管）');
    try {
      await this.engine.stop();
    } catch (error) {
      log.warn('打断在途搜索失败', error);
    }
  }

  private async stopPonderQuietly() {
    if (!this.canPonder || !this.engine.isPondering) return;
    await this.engine.stopPonder!().catch(() => undefined);
  }

  private stale(token: number) {
    return token !== this.token;
  }

  private async run(game: AnalyzerGame, options: AnalyzeOptions, token: number) {
    const fen = game.fen;
    const startedAt = this.now();
    this.live = { token, fen, startedAt };
    try {
      let recommendation = await this.analyze(fen, options);
      if (this.stale(token)) return this.diag('结果过期（已有新分析令牌）', { fen });
      if (game.myTurn && this.deps.timingOn?.()) log.info(`[PERF] 推荐就绪 ${this.now() - startedAt}ms source=${recommendation.source}`);
      if (game.myTurn && game.autoPlay) {
        recommendation = (await this.avoidForbidden(game, recommendation, token)) ?? recommendation;
      }
      if (this.stale(token) || !this.active) return;
      const move = recommendation.bestmove;
      if (recommendation.source === 'library' && real(move)) {
        const mirrored = recommendation.details?.libraryInfo.mirrored ? '（先手互换）' : '';
        log.info(`开局推荐${mirrored} ${game.notation(move)}`);
      }
      if (!real(move)) {
        this.diag('无有效着法，不广播推荐', { fen });
      } else {
        const normal = normalise(recommendation.score);
        this.deps.emit('analysis', { ...recommendation, fen, normalizedScore: normal.score, normalizedMate: normal.mate });
        if (recommendation.source === 'engine' && game.myTurn && normal.score !== undefined) this.lastScore = normal.score;
        this.diag('出招：' + move, {
          source: recommendation.source, score: normal.score ?? null, depth: recommendation.depth ?? null, elapsed: this.now() - startedAt, fen,
        });
        await this.ponder(game, recommendation);
      }
      this.scheduleBackfill(game, token);
    } catch (error) {
      log.error('分析失败', error);
      this.diag('分析失败', { fen, error: (error as Error)?.message ?? String(error) });
      if (!this.stale(token)) this.deps.emit('analysis', { bestmove: null, fen });
    } finally {
      if (this.live?.token === token) this.live = null;
    }
  }

  private async avoidForbidden(game: AnalyzerGame, first: MoveRecommendation, token: number): Promise<MoveRecommendation | null> {
    let recommendation = first;
    for (let round = 0; round < AVOID_ROUNDS; round++) {
      const move = recommendation.bestmove;
      if (!real(move)) return recommendation;
      const answer = game.forbidden(move);
      if (!answer?.forbiddenMoves.length) return recommendation;
      if (game.jieqi && !answer.warning) {
        log.info(`[Rules] 候选着法本地校验失败，不按长打规避: ${move}`);
        return recommendation;
      }
      answer.forbiddenMoves.forEach((m) => this.autoBan.add(m));
      const name = RULE_NAMES[answer.code] ?? '长打';
      log.info(`规避${name}（${answer.forbiddenMoves.map((m) => game.notation(m)).join('、')}），自动变招`);
      const options = this.buildAnalyzeOptions(game);
      if (!options) return recommendation;
      recommendation = await this.analyze(game.fen, options);
      if (this.stale(token)) return null;
    }
    log.info('长打规避达到轮数上限，按当前推荐继续');
    return recommendation;
  }

  private async ponder(game: AnalyzerGame, recommendation: MoveRecommendation) {
    const config = this.deps.config();
    const ponderMove = recommendation.ponder;
    if (!config?.ponderEnabled || !this.canPonder || !game.myTurn || !ponderMove || !this.engine.isIdle) return;
    const fen = game.after([recommendation.bestmove!, ponderMove]);
    if (!fen) return;
    try {
      await this.engine.startPonder!(fen, ponderMove, {});
    } catch (error) {
      log.warn('启动后台思考失败', error);
    }
  }

  private scheduleBackfill(game: AnalyzerGame, token: number) {
    clearTimeout(this.backfillTimer);
    this.backfillTimer = setTimeout(() => void this.backfill(game, token), BACKFILL_DELAY_MS);
  }

  private async backfill(game: AnalyzerGame, token: number) {
    if (this.backfilling || !this.engine.isIdle) return;
    this.backfilling = true;
    const started = this.now();
    try {
      for (let index = game.moves.length - 2; index >= 0; index--) {
        if (this.now() - started >= BACKFILL_BUDGET_MS || this.stale(token) || !this.active || !this.engine.isIdle) return;
        const move = game.moves[index];
        if (move.score !== undefined || !move.fen) continue;
        const recommendation = await this.analyze(move.fen, { depth: OPPONENT_DEPTH, ply: index + 1 });
        if (this.stale(token)) return;
        const normal = normalise(recommendation.score);
        if (normal.score !== undefined) game.setMoveScore(index, normal.score, normal.mate);
      }
    } catch (error) {
      log.warn('旧步补分失败', error);
    } finally {
      this.backfilling = false;
    }
  }
}
