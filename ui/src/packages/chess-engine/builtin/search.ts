// The search: iterative deepening over a negamax principal-variation search with a transposition
// table, and a separate mate search over odd depths.
import { Board, kindOf } from './board';
import { moveFrom, moveText, moveTo, row, col } from './geometry';
import { KING, VALUE } from './tables';
import { EXACT, LOWER, MATE_BOUND, TranspositionTable, UPPER } from './table';

export const MAX_PLY = 64;
const MAX_MOVES = 160;
const INF = 32000;
const MATE = 30000;
const TABLE_MOVE = 1_000_000_000;

export interface SearchLimits {
  depth: number;
  timeMs: number;
  nodes: number;
  /** Moves of a mate search; 0 for a normal search. */
  mate?: number;
  searchMoves?: number[];
}

export interface Iteration {
  depth: number;
  score: number;
  nodes: number;
  ms: number;
}

export interface SearchResult {
  bestMove: string | null;
  score: number;
  depth: number;
  pv: string[];
  nodes: number;
  ms: number;
  aborted: boolean;
  mate?: boolean;
  mateIn?: number;
  iterations?: Iteration[];
}

export interface SearchInfo extends Iteration {
  bestMove: string | null;
  pv: string[];
}

export const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

interface Mode {
  quiescence: boolean;
  nullMove: boolean;
  pruning: boolean;
  internalReduction: boolean;
}
const NORMAL: Mode = { quiescence: true, nullMove: true, pruning: true, internalReduction: true };
const MATE_MODE: Mode = { quiescence: false, nullMove: false, pruning: false, internalReduction: false };

export class Search {
  stopRequested = false;
  nodes = 0;
  private mode = NORMAL;
  private aborted = false;
  private deadline = Infinity;
  private nodeLimit = Infinity;
  private depthLimit = 1;
  private started = 0;
  // Buffers per ply, allocated once.
  private moves = new Int32Array(MAX_PLY * MAX_MOVES);
  private scores = new Float64Array(MAX_PLY * MAX_MOVES);
  private checks = new Int8Array(MAX_PLY * MAX_MOVES);
  private played = new Int32Array(MAX_PLY);
  private pvTable = new Int32Array(MAX_PLY * MAX_PLY);
  private pvLength = new Int32Array(MAX_PLY);
  private killers = new Int32Array(MAX_PLY * 2);
  private history = new Int32Array(2 * 90 * 90);
  private counters = new Int32Array(2 * 90 * 90);
  private rootMoves: number[] = [];
  private rootScores: number[] = [];

  constructor(
    readonly board: Board,
    readonly table: TranspositionTable,
    private pause: () => Promise<void> = nextTurn,
  ) {}

  async run(limits: SearchLimits, onInfo?: (info: SearchInfo) => void): Promise<SearchResult> {
    this.prepare(limits);
    if (limits.mate && limits.mate > 0) return this.mateSearch(Math.min(limits.mate, 32));
    this.mode = NORMAL;
    let result = this.emptyResult();
    let previous = 0;
    for (let depth = 1; depth <= this.depthLimit; depth++) {
      await this.pause();
      if (this.stopRequested) break;
      let score: number;
      if (depth >= 4) {
        const alpha = previous - 60;
        const beta = previous + 60;
        score = this.node(depth, alpha, beta, 0, true);
        if (!this.aborted && (score <= alpha || score >= beta)) score = this.node(depth, -INF, INF, 0, true);
      } else {
        score = this.node(depth, -INF, INF, 0, true);
      }
      if (this.aborted) break;
      previous = score;
      result = this.completed(depth, score);
      onInfo?.(result);
      if (Math.abs(score) > MATE_BOUND) break;
    }
    if (this.aborted || this.stopRequested) result.aborted = true;
    return result;
  }

  private prepare(limits: SearchLimits) {
    this.started = performance.now();
    this.deadline = Number.isFinite(limits.timeMs) ? this.started + limits.timeMs : Infinity;
    this.nodeLimit = limits.nodes > 0 ? limits.nodes : Infinity;
    this.depthLimit = Math.max(1, Math.min(MAX_PLY, limits.depth));
    this.nodes = 0;
    this.aborted = false;
    this.killers.fill(0);
    this.history.fill(0);
    this.counters.fill(0);
    this.table.nextGeneration();
    this.orderRoot(limits.searchMoves);
  }

  private elapsed() {
    return Math.round(performance.now() - this.started);
  }

  private emptyResult(): SearchResult {
    return { bestMove: null, score: 0, depth: 0, pv: [], nodes: this.nodes, ms: this.elapsed(), aborted: true };
  }

  private completed(depth: number, score: number): SearchResult {
    const pv = Array.from(this.pvTable.subarray(0, this.pvLength[0]), moveText);
    return { bestMove: pv[0] ?? null, score, depth, pv, nodes: this.nodes, ms: this.elapsed(), aborted: false };
  }

  /** Reports nothing while it runs: its iterations come with the result. */
  private async mateSearch(moves: number): Promise<SearchResult> {
    this.mode = MATE_MODE;
    const iterations: Iteration[] = [];
    const last = 2 * moves - 1;
    let result: SearchResult = { ...this.emptyResult(), mate: false, iterations };
    for (let depth = 1; depth <= last; depth += 2) {
      await this.pause();
      if (this.stopRequested) break;
      const score = this.node(depth, -INF, INF, 0, true);
      if (this.aborted) break;
      const iteration = { depth, score, nodes: this.nodes, ms: this.elapsed() };
      iterations.push(iteration);
      if (score >= MATE - last || score > MATE_BOUND) {
        const fromTable = this.tableLine();
        const pv = fromTable.length > this.pvLength[0] ? fromTable : Array.from(this.pvTable.subarray(0, this.pvLength[0]));
        const texts = pv.map(moveText);
        const mateIn = Math.floor((texts.length + 1) / 2);
        result = { ...iteration, bestMove: texts[0] ?? null, pv: texts, aborted: false, mate: true, mateIn, iterations };
        break;
      }
      result = { ...iteration, bestMove: null, pv: [], aborted: false, mate: false, iterations };
    }
    if (this.aborted || this.stopRequested) result.aborted = true;
    return result;
  }

  /** The line of table moves from the root, as long as they stay legal and do not repeat. */
  private tableLine(): number[] {
    const line: number[] = [];
    const seen = new Set<number>();
    while (line.length < MAX_PLY) {
      const entry = this.table.probe(this.board.hash);
      if (entry < 0 || seen.has(this.board.hash)) break;
      seen.add(this.board.hash);
      const move = this.table.move(entry);
      if (!move || !this.board.legalMoves().includes(move)) break;
      this.board.move(move);
      line.push(move);
    }
    for (let i = line.length - 1; i >= 0; i--) this.board.undo(line[i]);
    return line;
  }

  /** Orders the root moves by the opponent's replies after each of them. */
  private orderRoot(searchMoves?: number[]) {
    const board = this.board;
    let moves = board.legalMoves();
    const wanted = searchMoves?.filter((m) => moves.includes(m));
    if (wanted?.length) moves = wanted;
    const scored = moves.map((move, index) => {
      const capture = board.squares[moveTo(move)] !== 0;
      board.move(move);
      const replies = board.legalMoves();
      const check = board.inCheck();
      const kingReplies = replies.filter((m) => kindOf(board.squares[moveFrom(m)]) === KING).length;
      const opponentEval = board.evaluate();
      board.undo(move);
      const n = replies.length;
      let score: number;
      if (n === 0) score = 3_000_000;
      else if (check && n <= 2) score = 2_900_000;
      else if (check) score = 2_600_000;
      else if (!capture && n <= 3) score = 2_000_000;
      else if (!capture && n <= 6) score = 1_500_000;
      else if (capture) score = 1_000_000;
      else score = (10 - Math.min(10, n)) * 1000;
      score += (600 - opponentEval) * 150 + (4 - Math.min(4, kingReplies)) * 4000;
      return { move, score, index };
    });
    scored.sort((a, b) => b.score - a.score || a.index - b.index);
    this.rootMoves = scored.map((s) => s.move);
    this.rootScores = scored.map((s) => s.score);
  }

  private timeUp(): boolean {
    if (this.stopRequested || performance.now() >= this.deadline) this.aborted = true;
    return this.aborted;
  }

  private node(depth: number, alpha: number, beta: number, ply: number, nullAllowed: boolean): number {
    const board = this.board;
    this.pvLength[ply] = ply;
    if ((++this.nodes & 1023) === 0 && this.timeUp()) return 0;
    if (this.aborted) return 0;
    if (this.nodes >= this.nodeLimit) {
      this.aborted = true;
      return 0;
    }
    if (ply >= MAX_PLY - 1) return 0;
    if (ply > 0) {
      alpha = Math.max(alpha, -MATE + ply);
      beta = Math.min(beta, MATE - ply);
      if (alpha >= beta) return alpha;
    }
    const mode = this.mode;
    const inCheck = board.inCheck();
    if (depth <= 0) {
      if (mode.quiescence) return this.quiesce(alpha, beta, ply, 0);
      if (!inCheck) return board.evaluate();
      depth = 1;
    }
    if (inCheck && ply < this.depthLimit - 1) depth++;
    const pvNode = beta - alpha > 1;
    const key = board.hash;
    const entry = this.table.probe(key);
    let tableMove = 0;
    if (entry >= 0) {
      tableMove = this.table.move(entry);
      if (ply > 0 && this.table.depth(entry) >= depth) {
        const score = this.table.score(entry, ply);
        const flag = this.table.flag(entry);
        if (flag === EXACT || (flag === LOWER && score >= beta) || (flag === UPPER && score <= alpha)) return score;
      }
    }
    if (mode.internalReduction && !pvNode && !tableMove && depth >= 4) depth--;
    const staticEval = board.evaluate();
    if (mode.nullMove && !pvNode && !inCheck && nullAllowed && depth >= 3 && ply > 0 && staticEval >= beta) {
      board.nullMove();
      this.played[ply] = 0;
      const score = -this.node(depth - 3, -beta, -beta + 1, ply + 1, false);
      board.undoNull();
      if (this.aborted) return 0;
      if (score >= beta) return score > MATE_BOUND ? beta : score;
    }

    const base = ply * MAX_MOVES;
    const count = this.orderMoves(ply, depth, inCheck, tableMove);
    const side = board.side;
    const previous = ply > 0 ? this.played[ply - 1] : 0;
    const counter = previous ? this.counters[side * 8100 + moveFrom(previous) * 90 + moveTo(previous)] : 0;
    const killer1 = this.killers[ply * 2];
    const killer2 = this.killers[ply * 2 + 1];
    const alphaIn = alpha;
    let best = -INF;
    let bestMove = 0;
    let flag = UPPER;
    let legal = 0;
    for (let i = 0; i < count; i++) {
      const move = this.moves[base + i];
      if (this.checks[base + i] < 0) continue;
      const quiet = board.squares[moveTo(move)] === 0;
      board.move(move);
      if (!board.leftKingSafe()) {
        board.undo(move);
        continue;
      }
      legal++;
      const checking = this.checks[base + i] > 0 || (depth < 3 && board.inCheck());
      const prunable = mode.pruning && quiet && !checking && !pvNode && !inCheck;
      if (
        prunable &&
        ((depth <= 3 && legal > 3 && staticEval + 100 * depth + 75 < alpha) || (depth <= 5 && legal > 5 + depth * depth))
      ) {
        board.undo(move);
        continue;
      }
      this.played[ply] = move;
      let score: number;
      if (legal === 1) {
        score = -this.node(depth - 1, -beta, -alpha, ply + 1, true);
      } else {
        let reduction = 0;
        const special = move === killer1 || move === killer2 || move === counter;
        if (depth >= 3 && legal >= 5 && quiet && !checking && !special && !pvNode) {
          reduction = legal >= 9 && depth >= 5 ? 2 : 1;
        }
        score = -this.node(depth - 1 - reduction, -alpha - 1, -alpha, ply + 1, true);
        if (score > alpha && !this.aborted && (reduction > 0 || score < beta)) {
          score = -this.node(depth - 1, -beta, -alpha, ply + 1, true);
        }
      }
      board.undo(move);
      if (this.aborted) return 0;
      if (score > best) {
        best = score;
        bestMove = move;
        if (score > alpha) {
          alpha = score;
          flag = EXACT;
          this.savePv(ply, move);
          if (score >= beta) {
            flag = LOWER;
            if (quiet) this.rememberCutoff(ply, side, move, previous, depth);
            break;
          }
        }
      }
    }
    if (legal === 0) return -MATE + ply;
    if (best === -INF) {
      best = alphaIn;
      flag = UPPER;
    }
    this.table.store(key, depth, best, flag, bestMove, ply);
    return best;
  }

  private rememberCutoff(ply: number, side: number, move: number, previous: number, depth: number) {
    if (this.killers[ply * 2] !== move) {
      this.killers[ply * 2 + 1] = this.killers[ply * 2];
      this.killers[ply * 2] = move;
    }
    this.history[side * 8100 + moveFrom(move) * 90 + moveTo(move)] += depth * depth;
    if (previous) this.counters[side * 8100 + moveFrom(previous) * 90 + moveTo(previous)] = move;
  }

  private savePv(ply: number, move: number) {
    const row0 = ply * MAX_PLY;
    const next = (ply + 1) * MAX_PLY;
    this.pvTable[row0 + ply] = move;
    const end = ply + 1 < MAX_PLY ? this.pvLength[ply + 1] : ply + 1;
    for (let j = ply + 1; j < end; j++) this.pvTable[row0 + j] = this.pvTable[next + j];
    this.pvLength[ply] = Math.max(end, ply + 1);
  }

  /** Victim value less attacker value when the target is defended, else the victim value. */
  private exchange(move: number): number {
    const board = this.board;
    const victim = VALUE[kindOf(board.squares[moveTo(move)])];
    const attacker = VALUE[kindOf(board.squares[moveFrom(move)])];
    return board.attacked(moveTo(move), board.side ^ 1) ? victim - attacker : victim;
  }

  /** Fills the ply's buffers with the moves, best first; checks[i] is 1 checking, -1 illegal, 0 else. */
  private orderMoves(ply: number, depth: number, inCheck: boolean, tableMove: number): number {
    const board = this.board;
    const base = ply * MAX_MOVES;
    const moves = this.moves;
    const scores = this.scores;
    const checks = this.checks;
    let count: number;
    if (ply === 0) {
      count = this.rootMoves.length;
      for (let i = 0; i < count; i++) {
        moves[base + i] = this.rootMoves[i];
        scores[base + i] = this.rootMoves[i] === tableMove ? TABLE_MOVE : this.rootScores[i];
        checks[base + i] = 0;
      }
    } else {
      count = board.generate(moves, base) - base;
      const side = board.side;
      const enemyKing = board.kings[side ^ 1];
      const previous = this.played[ply - 1];
      const counter = previous ? this.counters[side * 8100 + moveFrom(previous) * 90 + moveTo(previous)] : 0;
      const killer1 = this.killers[ply * 2];
      const killer2 = this.killers[ply * 2 + 1];
      for (let i = 0; i < count; i++) {
        const move = moves[base + i];
        let checking = false;
        checks[base + i] = 0;
        if (depth >= 3) {
          board.move(move);
          if (!board.leftKingSafe()) checks[base + i] = -1;
          else if (board.inCheck()) checks[base + i] = 1;
          checking = checks[base + i] > 0;
          board.undo(move);
        }
        const from = moveFrom(move);
        const to = moveTo(move);
        let score: number;
        if (move === tableMove) score = TABLE_MOVE;
        else if (board.squares[to]) {
          const gain = this.exchange(move);
          score = gain < 0 ? -100_000 + gain : 1_000_000 + 10 * gain + (checking ? 50_000 : 0);
        } else if (inCheck && kindOf(board.squares[from]) === KING) score = 950_000;
        else if (move === killer1) score = 900_000;
        else if (move === counter) score = 880_000;
        else if (move === killer2) score = 800_000;
        else if (checking) score = 700_000;
        else {
          const distance = Math.abs(row(to) - row(enemyKing)) + Math.abs(col(to) - col(enemyKing));
          score = (18 - distance) * 200 + this.history[side * 8100 + from * 90 + to];
        }
        scores[base + i] = score;
      }
    }
    insertionSort(moves, scores, checks, base, count);
    return count;
  }

  private quiesce(alpha: number, beta: number, ply: number, qply: number): number {
    const board = this.board;
    this.pvLength[ply] = ply;
    if ((++this.nodes & 1023) === 0 && this.timeUp()) return 0;
    if (this.aborted) return 0;
    if (this.nodes >= this.nodeLimit) {
      this.aborted = true;
      return 0;
    }
    if (ply >= MAX_PLY - 1) return board.evaluate();
    const inCheck = board.inCheck();
    const standPat = board.evaluate();
    let best = -INF;
    if (!inCheck) {
      if (standPat >= beta) return standPat;
      if (qply >= 4) return standPat;
      best = standPat;
      if (standPat > alpha) alpha = standPat;
    } else if (qply >= 4) {
      return standPat;
    }
    const base = ply * MAX_MOVES;
    const count = board.generate(this.moves, base, !inCheck) - base;
    for (let i = 0; i < count; i++) {
      const move = this.moves[base + i];
      this.checks[base + i] = 0;
      this.scores[base + i] = board.squares[moveTo(move)]
        ? 1_000_000 + 10 * VALUE[kindOf(board.squares[moveTo(move)])] - VALUE[kindOf(board.squares[moveFrom(move)])]
        : 0;
    }
    insertionSort(this.moves, this.scores, this.checks, base, count);
    let legal = 0;
    for (let i = 0; i < count; i++) {
      const move = this.moves[base + i];
      if (!inCheck) {
        const victim = VALUE[kindOf(board.squares[moveTo(move)])];
        if (standPat + victim + 150 < alpha || this.exchange(move) < 0) continue;
      }
      board.move(move);
      if (!board.leftKingSafe()) {
        board.undo(move);
        continue;
      }
      legal++;
      const score = -this.quiesce(-beta, -alpha, ply + 1, qply + 1);
      board.undo(move);
      if (this.aborted) return 0;
      if (score > best) {
        best = score;
        if (score > alpha) {
          alpha = score;
          if (score >= beta) break;
        }
      }
    }
    if (legal === 0 && (inCheck || !this.hasLegalMove())) return -MATE + ply;
    return best;
  }

  private hasLegalMove(): boolean {
    const board = this.board;
    const base = (MAX_PLY - 1) * MAX_MOVES;
    const end = board.generate(this.moves, base);
    for (let i = base; i < end; i++) {
      const move = this.moves[i];
      board.move(move);
      const safe = board.leftKingSafe();
      board.undo(move);
      if (safe) return true;
    }
    return false;
  }
}

function insertionSort(moves: Int32Array, scores: Float64Array, checks: Int8Array, base: number, count: number) {
  for (let i = base + 1; i < base + count; i++) {
    const move = moves[i];
    const score = scores[i];
    const check = checks[i];
    let j = i - 1;
    while (j >= base && scores[j] < score) {
      moves[j + 1] = moves[j];
      scores[j + 1] = scores[j];
      checks[j + 1] = checks[j];
      j--;
    }
    moves[j + 1] = move;
    scores[j + 1] = score;
    checks[j + 1] = check;
  }
}

