// The bridge's own copy of the client's game: every accepted recognition is explained in legal
// moves (no change, one or two moves, an undo, a return, a new game) and never guessed; a screen
// that cannot be explained is held until enough independent evidence calls for a rebuild.
import {
  createLogger, Emitter, isHidden, kindOf, kingsFacing, opponent, placementText, roleAt, sideOf, squareIndex, squareName, toChinese,
  type Board, type Logger, type Side,
} from '../chess-shared';
import { bareMove, Game, gameStatus, positionFen, positionFromFen, type Variant } from '../chess-game';
import { MAX_DIFF_CELLS, MoveCache, searchForward } from './candidates';
import { PoolTracker } from './pool-tracker';
import { RebuildRecord } from './rebuild-evidence';
import { boardOf, cellsDiffering, plausibleJieqi, readScreenFen } from './screen-board';
import { StartCache } from './start-cache';
import type { Commitment, RebuildEvidence, SyncEvent, SyncSnapshot } from './sync-types';

const RATE_MS = 2000;
const RE_ANCHOR_PLIES = 4;
const colourName = (side: Side) => (side === 'w' ? '红' : '黑');

export interface GameSyncOptions {
  variant: Variant;
  logger?: Logger;
  now?: () => number;
}

export interface Admission {
  accept: boolean;
  reason: string;
}

type SyncEvents = { commit: Game };

export class GameSync {
  autoMateMove = false;
  noEvidenceTimeout = 8000;
  readonly variant: Variant;
  readonly pools = new PoolTracker();
  private readonly log: Logger;
  private readonly now: () => number;
  private readonly events = new Emitter<SyncEvents>();
  private readonly moves = new MoveCache();
  private readonly starts: StartCache;
  private readonly rebuild = new RebuildRecord();
  private game: Game | null = null;
  private myColor: Side | null = null;
  private rootTurnKnown = false;
  private rootAt = 0;
  private commitment: Commitment | null = null;
  private seen: { fen: string; at: number } | null = null;
  private desyncReason: string | null = null;
  private settling: { fen: string; count: number } | null = null;
  private readonly lastLogged = new Map<string, number>();
  private undecidedWarnedAt = -Infinity;

  constructor(options: GameSyncOptions) {
    this.variant = options.variant;
    this.log = options.logger ?? createLogger();
    this.now = options.now ?? Date.now;
    this.starts = new StartCache(this.variant);
  }

  on(event: 'commit', handler: (game: Game) => void) {
    return this.events.on(event, handler);
  }

  update(snapshot: SyncSnapshot): SyncEvent {
    const at = snapshot.timestamp ?? this.now();
    let event: SyncEvent;
    try {
      event = this.decide(snapshot, at);
    } catch (err) {
      this.log.error('同步局面失败: ' + (err as Error).message);
      event = { event: 'lost', reason: 'board', fen: snapshot.fen, snapshot };
    }
    this.settle(event, snapshot, at);
    return event;
  }

  private decide(snapshot: SyncSnapshot, at: number): SyncEvent {
    const carried = { fen: snapshot.fen, snapshot };
    const screen = boardOf(snapshot.fen);
    if (!screen || screen.every((p) => !p) || (this.variant === 'jieqi' && !plausibleJieqi(screen))) {
      return { event: 'transition', ...carried };
    }
    const read = readScreenFen(snapshot.fen);
    if (!this.game) return 'position' in read ? { event: 'newGame', ...carried } : { event: 'lost', reason: 'board', ...carried };
    if (this.variant === 'jieqi' && 'position' in read) this.pools.observeBoard(screen);
    const board = this.game.position.board;
    const diff = cellsDiffering(board, screen);
    if (!diff.length) return { event: 'noChange', ...carried };
    if ('position' in read && diff.length === 1 && isColourNoise(board[diff[0]], screen[diff[0]])) {
      if (this.every('noise', at)) this.log.info('[Sync] 单格换色判为识别噪声，已忽略该帧颜色: ' + placementText(screen));
      return { event: 'noChange', ...carried };
    }
    const event = this.explain(snapshot, screen, at);
    if (event.event === 'newGame' && event.reused && 'position' in read && read.position.side !== this.myColor) {
      this.log.info('回到开局：按链路 turn 重取执色 ' + this.myColor + ' → ' + read.position.side);
      this.myColor = read.position.side;
    }
    if (event.event === 'transition' && event.noMatch && 'position' in read) {
      return { event: 'newGame', fen: this.starts.lookup(read.position) ?? snapshot.fen, snapshot, desyncReason: event.desyncReason };
    }
    return event;
  }

  private explain(snapshot: SyncSnapshot, screen: Board, at: number): SyncEvent {
    const carried = { fen: snapshot.fen, snapshot };
    const game = this.game!;
    const position = game.position;
    const commitment = this.commitment;
    const expected = commitment ? boardOf(commitment.expectFen) : null;
    if (commitment && expected && sameBoard(expected, screen)) return this.accept(this.moveEvent([completeMove(position.board, commitment.move, screen)], carried));

    const diffCount = cellsDiffering(position.board, screen).length;
    const search = (follow: Board | null, depth: 1 | 2) =>
      diffCount > MAX_DIFF_CELLS ? null : searchForward(this.moves, {
        board: position.board, side: position.side, variant: this.variant, screen, allowMeeting: this.autoMateMove, maxDepth: depth, follow,
      });
    const a = search(null, 1);
    const b = a ? null : search(expected, 2);
    const fromBoard = commitment ? boardOf(commitment.fromFen) : null;
    const bFollowsCommitment = !!(b && commitment && bareMove(b[0]) === bareMove(commitment.move) && !(fromBoard && sameBoard(fromBoard, screen)));
    const forward = a ?? (bFollowsCommitment ? b : null);

    if (!forward) {
      const anchored = this.reAnchor(screen, carried);
      if (anchored) return anchored;
    }

    if (this.seen?.fen !== snapshot.fen) {
      this.seen = { fen: snapshot.fen, at };
      return { event: 'transition', waiting: true, ...carried };
    }
    const answer = forward ?? b ?? (expected ? search(null, 2) : null);
    if (answer) return this.accept(this.moveEvent(answer, carried));
    const undo = this.siblingUndo(screen);
    if (undo) return this.accept({ event: 'undo', ...carried });
    const otherSide = this.otherSideMove(screen);
    if (otherSide) return this.accept(this.moveEvent([otherSide], carried));
    const mate = this.kingCapture(screen);
    if (mate) {
      this.log.info('出现可吃将局面，已自动出招吃将');
      return this.accept({ ...this.moveEvent([mate], carried), allowMeeting: true } as SyncEvent);
    }
    return this.unexplained(snapshot, screen, at);
  }

  private accept(event: SyncEvent): SyncEvent {
    this.seen = null;
    this.desyncReason = null;
    return event;
  }

  private moveEvent(moves: string[], carried: { fen: string; snapshot: SyncSnapshot }): SyncEvent {
    const move = moves[moves.length - 1];
    return moves.length > 1 ? { event: 'move', move, moves, ...carried } : { event: 'move', move, ...carried };
  }

  // A return to a position up to four plies back moves the game there; the root of a game with
  // moves is a new game on the same record unless that game had ended.
  private reAnchor(screen: Board, carried: { fen: string; snapshot: SyncSnapshot }): SyncEvent | null {
    const game = this.game!;
    const old = game.current;
    let id = old;
    for (let n = 1; n <= RE_ANCHOR_PLIES; n++) {
      const parent = game.node(id).parentMoveNodeId;
      if (!parent) return null;
      id = parent;
      if (!sameBoard(game.positionAfter(id).board, screen)) continue;
      this.seen = null;
      if (id === game.rootId) {
        game.current = id;
        if (gameStatus(game.positionAfter(old)).over) {
          this.log.info('[Sync] 上一局已结束，屏幕回到开局：按新局重建');
          return { event: 'newGame', ...carried, fen: game.initialFen };
        }
        return { event: 'newGame', reused: true, ...carried, fen: game.initialFen };
      }
      this.abandon(id, old);
      game.current = id;
      this.log.info(`[Sync] 回到当前局已有局面 ${id}（回溯 ${n} 手，废弃分支已摘出主线）`);
      return { event: 'noChange', rewound: true, ...carried };
    }
    return null;
  }

  // The branch from the ancestor to the old current move goes last among its siblings.
  private abandon(ancestor: string, old: string) {
    const game = this.game!;
    for (const node of game.line(old)) {
      if (!game.line(node.moveNodeId).some((n) => n.parentMoveNodeId === ancestor)) continue;
      const siblings = game.node(node.parentMoveNodeId!).children;
      siblings.splice(siblings.indexOf(node.moveNodeId), 1);
      siblings.push(node.moveNodeId);
    }
  }

  private siblingUndo(screen: Board): boolean {
    const game = this.game!;
    const parent = game.node().parentMoveNodeId;
    if (!parent) return false;
    const before = game.positionAfter(parent);
    return !!searchForward(this.moves, {
      board: before.board, side: before.side, variant: this.variant, screen, allowMeeting: this.autoMateMove, maxDepth: 1,
    });
  }

  // At an unknown root in xiangqi the screen may show the other side's move first.
  private otherSideMove(screen: Board): string | null {
    const game = this.game!;
    if (this.variant !== 'xq' || this.rootTurnKnown || game.current !== game.rootId || game.node().children.length) return null;
    const root = game.position;
    const side = opponent(root.side);
    const hit = searchForward(this.moves, { board: root.board, side, variant: this.variant, screen, allowMeeting: false, maxDepth: 1 });
    if (!hit) return null;
    this.replaceGame(positionFen({ ...root, side }), false);
    this.log.info('[Sync] 屏幕这一步是对方走的：根节点轮次改为' + colourName(side) + '，接着走');
    return hit[0];
  }

  // Xiangqi with automatic king capture: the kings face each other and taking the king leaves the
  // screen differing only on a cell that shows a king.
  private kingCapture(screen: Board): string | null {
    const position = this.game!.position;
    if (this.variant !== 'xq' || !this.autoMateMove || !(kingsFacing(position.board) || kingsFacing(screen))) return null;
    for (const move of this.moves.moves(position.board, position.side, this.variant, true)) {
      const next = [...position.board];
      next[move.to] = next[move.from];
      next[move.from] = '';
      const diff = cellsDiffering(next, screen);
      if (diff.length === 1 && kindOf(screen[diff[0]] || 'x') === 'K') return squareText(move.from, move.to);
    }
    return null;
  }

  private unexplained(snapshot: SyncSnapshot, screen: Board, at: number): SyncEvent {
    const carried = { fen: snapshot.fen, snapshot };
    const board = this.game!.position.board;
    const unknown = new Set(snapshot.unknownCells ?? []);
    let conflicts = 0;
    let missing = 0;
    for (let i = 0; i < 90; i++) {
      if (unknown.has(i)) continue;
      if (screen[i] && screen[i] !== board[i]) conflicts++;
      else if (!screen[i] && board[i]) missing++;
    }
    const firstAt = this.seen?.at ?? at;
    if (conflicts === 0 && missing === 0) return { event: 'noChange', ...carried };
    if (at - firstAt >= RATE_MS && this.every('mismatch', at)) {
      this.log.warn('[Sync] 识别与对局不一致，自动走棋已暂停: 屏幕=' + placementText(screen) + ' 对局=' + placementText(board));
    }
    if (unknown.size || !conflicts) {
      this.rebuild.clear();
      const unreadable = unknown.size || missing;
      if (at - firstAt >= this.noEvidenceTimeout && at - this.undecidedWarnedAt >= this.noEvidenceTimeout) {
        this.undecidedWarnedAt = at;
        const seconds = Math.round((at - firstAt) / 1000);
        this.log.warn(`[Sync] 这几格读不出来（缺 ${unreadable} 格），已等 ${seconds}s：不重建、不猜，等画面补齐`);
      }
      return { event: 'transition', hold: true, undecided: true, unreadableCells: unreadable, ...carried };
    }
    const reason = `屏幕局面无法由当前路径解释（冲突 ${conflicts} 格）`;
    if (reason !== this.desyncReason) this.log.warn('[Sync] DESYNC：' + reason);
    this.desyncReason = reason;
    const startPosition = this.starts.isStartBoard(screen);
    const singleCell = this.variant === 'xq' && !startPosition && conflicts + missing === 1;
    const evidence = this.rebuild.add({ snapshot, at, conflicts, missing, startPosition, singleCell });
    if (this.rebuild.ready()) {
      return { event: 'transition', noMatch: true, desyncReason: reason, conflictCells: conflicts, evidence: { ...evidence }, ...carried };
    }
    if (this.every('evidence', at)) {
      const note = singleCell ? '（单格需持续更久、至少 2 次全量）' : '';
      this.log.info(
        `[Sync] 重开证据不足：观测 ${evidence.observations}/${this.rebuild.needed()}（全量 ${evidence.full}、快路径 ${evidence.fast}），差异 ${evidence.diffCells} 格${note}，覆盖 ${unknown.size ? 1 : 0} 格：继续等，不重开`,
      );
    }
    return { event: 'transition', hold: true, waiting: true, evidence: { ...evidence }, ...carried };
  }

  private settle(event: SyncEvent, snapshot: SyncSnapshot, at: number) {
    const c = this.commitment;
    if (!c) return;
    const screen = boardOf(snapshot.fen);
    const expected = boardOf(c.expectFen);
    let verdict: 'fulfilled' | 'superseded' | null = null;
    if (screen && expected && sameBoard(screen, expected)) verdict = 'fulfilled';
    else if (event.event === 'move') verdict = bareMove((event.moves ?? [event.move])[0]) === bareMove(c.move) ? 'fulfilled' : 'superseded';
    else if (event.event === 'undo' || event.event === 'newGame') verdict = 'superseded';
    else if (event.event === 'transition' && event.noMatch) {
      c.verdict = 'unfulfilled';
      c.evidence = { event: event.event, fen: snapshot.fen, at };
    } else if (event.event === 'noChange') {
      const from = boardOf(c.fromFen);
      verdict = !event.rewound && screen && from && sameBoard(screen, from) ? null : 'superseded';
    }
    if (!verdict) return;
    c.verdict = verdict;
    this.commitment = null;
    this.log.info('承诺' + (verdict === 'fulfilled' ? '兑现' : '被顶替') + '：' + c.move + '（' + event.event + '）');
  }

  commit(event: SyncEvent) {
    if (event.event === 'newGame') {
      // The screen's side field names the user; a cached start FEN names the side to move.
      const screenSide = (event.snapshot?.fen ?? event.fen).trim().split(/\s+/)[1];
      const myColor = event.reused ? this.myColor : screenSide === 'b' ? 'b' : screenSide === 'w' ? 'w' : null;
      this.initGame(event.fen, { myColor });
      return;
    }
    const game = this.game;
    if (!game) return;
    if (event.event === 'move') {
      const moves = event.moves ?? [event.move];
      const texts: string[] = [];
      for (const move of moves) {
        try {
          this.topUpPool(move);
          texts.push(toChinese(game.position.board, move));
          game.play(move);
          game.promoteToMainLine();
        } catch (err) {
          this.log.error('走子失败', move, (err as Error).message);
          throw err;
        }
      }
      this.log.info(texts.length > 1 ? '连续走子: ' + texts.join('、') : '走子: ' + texts[0]);
    } else if (event.event === 'undo') {
      game.back();
      this.log.info('悔棋');
    } else return;
    this.desyncReason = null;
    this.rootTurnKnown = true;
  }

  // A revealed identity the estimated pool no longer holds is the pool's mistake, not the screen's.
  private topUpPool(move: string) {
    const position = this.game!.position;
    const letter = move[4];
    if (this.variant !== 'jieqi' || !letter || !isHidden(position.board[squareIndex(move.slice(0, 2))])) return;
    if (!Object.keys(position.pool).length || position.pool[letter] > 0) return;
    position.pool[letter] = 1;
    this.log.info('[Sync] 暗子池对不上屏幕，按翻出的 ' + letter + ' 补一子');
  }

  initGame(fen: string, options: { myColor?: Side | null } = {}) {
    const read = readScreenFen(fen);
    if ('error' in read) {
      this.log.error('局面无效: ' + read.error);
      throw new Error('无效局面: ' + read.error);
    }
    const screenSide = read.position.side;
    this.myColor = options.myColor ?? screenSide;
    const board = read.position.board;
    const cached = this.starts.lookup(read.position);
    let startFen = fen;
    let estimated = false;
    if (this.variant === 'jieqi') {
      startFen = cached ?? fen;
      const layout = this.starts.isStartBoard(board);
      if (layout) this.pools.reset();
      this.pools.observeBoard(board);
      const fields = startFen.trim().split(/\s+/);
      const start = positionFromFen(startFen, 'jieqi');
      startFen = [fields[0], start.side, this.pools.estimate(board), '-', start.halfmove, start.fullmove].join(' ');
      estimated = !layout;
    } else if (this.starts.isStartBoard(board) && cached) startFen = cached;
    this.replaceGame(startFen, cached !== undefined);
    if (estimated) this.game!.position.poolEstimated = true;
    this.log.info('新对局开始，我执' + colourName(this.myColor) + '（链路 turn=' + screenSide + '）| 局面=' + startFen);
  }

  private replaceGame(fen: string, rootTurnKnown: boolean) {
    this.closeGame('[Sync] 退出旧局失败');
    this.game = new Game(fen, { variant: this.variant });
    this.settling = null;
    this.seen = null;
    this.desyncReason = null;
    this.rebuild.clear();
    this.rootTurnKnown = rootTurnKnown;
    this.rootAt = this.now();
  }

  private closeGame(failure: string) {
    const old = this.game;
    this.game = null;
    if (!old) return;
    try {
      this.events.emit('commit', old);
    } catch (err) {
      this.log.warn(failure, (err as Error).message);
    }
  }

  admitObservation(input: { fen?: string | null; stillFrames?: number; settleFrames?: number; unknownCells?: number[] }): Admission {
    const { fen, stillFrames = 0, settleFrames = 2 } = input;
    if (!fen) return { accept: false, reason: 'no-fen' };
    if (input.unknownCells?.length) return { accept: false, reason: 'unknown-cells' };
    if (!this.game) return { accept: true, reason: 'no-game' };
    const screen = boardOf(fen);
    const game = this.game;
    if (screen && this.starts.isStartBoard(screen) && game.current !== game.rootId) return { accept: true, reason: 'new-game' };
    if (screen && sameBoard(screen, game.position.board)) return { accept: true, reason: 'same-layout' };
    if (stillFrames >= settleFrames) {
      this.log.info('[FastPath] 棋盘静止，采纳这帧局面');
      return { accept: true, reason: 'still' };
    }
    this.settling = this.settling?.fen === fen ? { fen, count: this.settling.count + 1 } : { fen, count: 1 };
    if (this.settling.count >= 2 && screen) {
      const position = game.position;
      const oneMove = searchForward(this.moves, {
        board: position.board, side: position.side, variant: this.variant, screen, allowMeeting: this.autoMateMove, maxDepth: 1,
      });
      if (oneMove) {
        this.log.info('[FastPath] 画面仍在动，但结论可被路径解释且已稳定 2 帧，采纳');
        return { accept: true, reason: 'conclusion-explainable' };
      }
    }
    return { accept: false, reason: 'unsettled' };
  }

  noteIntent(intent: { move?: string | null; expectFen?: string | null }) {
    if (!intent.move || !intent.expectFen) return;
    this.commitment = {
      move: intent.move, expectFen: intent.expectFen, fromFen: this.game ? positionFen(this.game.position) : '',
      at: this.now(), verdict: 'pending', evidence: null,
    };
  }

  getCommitment(options: { noEvidenceMs?: number } = {}) {
    if (!this.commitment) return null;
    const ageMs = this.now() - this.commitment.at;
    return { ...this.commitment, ageMs, stale: ageMs >= (options.noEvidenceMs ?? this.noEvidenceTimeout) };
  }

  releaseCommitment(reason?: string) {
    const c = this.commitment;
    if (!c) return;
    this.commitment = null;
    this.log.info('承诺作废：' + (reason ?? '主动放弃') + '（' + c.move + '）');
  }

  hasHeldCandidate() {
    return this.rebuild.evidence !== null;
  }

  noteHeldEvidence(time: number, counted: boolean): { ready: boolean; evidence: RebuildEvidence | null } {
    const ready = this.rebuild.noteHeld(time, counted);
    return { ready, evidence: this.rebuild.evidence ? { ...this.rebuild.evidence } : null };
  }

  // A harmless move that shows whose turn it is: a pawn straight ahead, else a knight, else any.
  probeMove(): string | null {
    if (this.variant !== 'xq' || !this.game) return null;
    const position = this.game.position;
    const moves = this.moves.moves(position.board, position.side, this.variant, false);
    const pawn = moves.find((m) => roleAt(position.board, m.from) === 'P' && m.from % 9 === m.to % 9);
    const knight = moves.find((m) => roleAt(position.board, m.from) === 'N');
    const move = pawn ?? knight ?? moves[0];
    return move ? squareText(move.from, move.to) : null;
  }

  switchTurn(color: Side, options: { turnKnown?: boolean } = {}) {
    if (!this.game) return;
    this.replaceGame(positionFen({ ...this.game.position, side: color }), options.turnKnown ?? true);
    this.log.info('切换走棋方：' + colourName(color) + '方');
  }

  getGame() {
    return this.game;
  }

  getMyColor() {
    return this.myColor;
  }

  isRootTurnKnown() {
    return this.rootTurnKnown;
  }

  rootAgeMs() {
    return this.now() - this.rootAt;
  }

  reset() {
    this.myColor = null;
    this.commitment = null;
    this.rootTurnKnown = false;
    this.rootAt = 0;
    this.settling = null;
    this.seen = null;
    this.desyncReason = null;
    this.rebuild.clear();
  }

  destroy() {
    this.reset();
    this.closeGame('[Sync] 销毁棋局失败');
  }

  // Forgets a game already handed on, without handing it on again.
  dropReleasedGame() {
    this.game = null;
  }

  private every(key: string, at: number): boolean {
    if (at - (this.lastLogged.get(key) ?? -Infinity) < RATE_MS) return false;
    this.lastLogged.set(key, at);
    return true;
  }
}

const sameBoard = (a: Board, b: Board) => cellsDiffering(a, b).length === 0;

const squareText = (from: number, to: number) => squareName(from) + squareName(to);

// Two revealed pieces of one kind and different colours: a recognition slip, not a move.
function isColourNoise(before: string, after: string): boolean {
  return !!before && !!after && !isHidden(before) && !isHidden(after) && kindOf(before) === kindOf(after) && sideOf(before) !== sideOf(after);
}

// A committed engine move names no reveal; the screen's destination shows it.
function completeMove(board: Board, move: string, screen: Board): string {
  const bare = bareMove(move);
  const from = squareIndex(bare.slice(0, 2));
  const to = squareIndex(bare.slice(2, 4));
  return isHidden(board[from]) && screen[to] && !isHidden(screen[to]) ? bare + screen[to] : move;
}
