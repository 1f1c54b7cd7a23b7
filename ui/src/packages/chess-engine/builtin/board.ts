// The position: a mailbox of 90 squares beside occupancy bitboards, with the hash, material and
// piece-square sum kept as moves are made and taken back.
import {
  ADVISOR_STEPS,
  BISHOP_STEPS,
  KING_STEPS,
  KNIGHT_ATTACKERS,
  KNIGHT_STEPS,
  PAWN_STEPS,
  RAYS,
  SQUARES,
  col,
  crossed,
  moveFrom,
  moveTo,
  row,
} from './geometry';
import { ADVISOR, BISHOP, CANNON, HIDDEN, KING, KNIGHT, PAWN, PST, ROOK, VALUE } from './tables';

export const RED = 0;
export const BLACK = 1;
export const START_FEN = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
export const SIDE_KEY = 2654435769;

export const pieceOf = (side: number, kind: number) => 1 + side * 8 + kind;
export const sideOf = (piece: number) => (piece - 1) >> 3;
export const kindOf = (piece: number) => (piece - 1) & 7;

/** Zobrist keys by colour, kind and square, drawn in that order. */
export const KEYS = new Uint32Array(2 * 8 * SQUARES);
{
  let x = 2654435769;
  for (let i = 0; i < KEYS.length; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    KEYS[i] = x >>> 0;
  }
}
const keyOf = (piece: number, sq: number) => KEYS[(piece - 1) * SQUARES + sq];
const pstOf = (piece: number, sq: number) => {
  const side = sideOf(piece);
  const kind = kindOf(piece);
  if (kind === HIDDEN) return 0;
  const index = side === RED ? (9 - row(sq)) * 9 + col(sq) : sq;
  return side === RED ? PST[kind * 90 + index] : -PST[kind * 90 + index];
};
const LETTERS = 'rnbakcpx';
const UNDO_DEPTH = 256;

export class Board {
  readonly squares = new Uint8Array(SQUARES);
  /** Occupancy per side, three words each. */
  readonly occupied = new Uint32Array(6);
  readonly kings = new Int16Array([-1, -1]);
  side = RED;
  hash = 0;
  material = 0;
  pst = 0;
  private undoCaptured = new Uint8Array(UNDO_DEPTH);
  private undoHash = new Uint32Array(UNDO_DEPTH);
  private undoTop = 0;

  constructor(fen = START_FEN) {
    const error = this.setFen(fen);
    if (error) throw new Error(error);
  }

  /** Sets the position; answers the reason when the FEN is not valid, keeping the old position. */
  setFen(fen: string): string | null {
    const [placement = '', sideText = 'w'] = fen.trim().split(/\s+/);
    const rows = placement.split('/');
    if (rows.length !== 10) return `expected 10 ranks, found ${rows.length}`;
    const squares = new Uint8Array(SQUARES);
    for (let r = 0; r < 10; r++) {
      let c = 0;
      for (const ch of rows[r]) {
        if (ch >= '1' && ch <= '9') {
          c += Number(ch);
          continue;
        }
        const kind = LETTERS.indexOf(ch.toLowerCase());
        if (kind < 0) return `unknown piece '${ch}'`;
        if (c >= 9) break;
        squares[r * 9 + c++] = pieceOf(ch === ch.toLowerCase() ? BLACK : RED, kind);
      }
      if (c !== 9) return `rank ${9 - r} does not have 9 files`;
    }
    if (!['w', 'r', 'b'].includes(sideText)) return `unknown side to move '${sideText}'`;
    for (const side of [RED, BLACK]) {
      const kings = squares.filter((p) => p === pieceOf(side, KING)).length;
      if (kings !== 1) return `${side === RED ? 'red' : 'black'} needs exactly one king`;
    }
    this.squares.fill(0);
    this.occupied.fill(0);
    this.hash = 0;
    this.material = 0;
    this.pst = 0;
    this.undoTop = 0;
    squares.forEach((p, sq) => p && this.put(p, sq));
    this.side = RED;
    if (sideText === 'b') this.flipSide();
    return null;
  }

  fen(): string {
    const rows: string[] = [];
    for (let r = 0; r < 10; r++) {
      let text = '';
      let empty = 0;
      for (let c = 0; c < 9; c++) {
        const p = this.squares[r * 9 + c];
        if (!p) {
          empty++;
          continue;
        }
        if (empty) text += empty;
        empty = 0;
        const letter = LETTERS[kindOf(p)];
        text += sideOf(p) === RED ? letter.toUpperCase() : letter;
      }
      rows.push(empty ? text + empty : text);
    }
    return `${rows.join('/')} ${this.side === RED ? 'w' : 'b'} - - 0 1`;
  }

  private put(piece: number, sq: number) {
    this.squares[sq] = piece;
    const side = sideOf(piece);
    this.occupied[side * 3 + (sq >> 5)] |= 1 << (sq & 31);
    this.hash = (this.hash ^ keyOf(piece, sq)) >>> 0;
    this.material += side === RED ? VALUE[kindOf(piece)] : -VALUE[kindOf(piece)];
    this.pst += pstOf(piece, sq);
    if (kindOf(piece) === KING) this.kings[side] = sq;
  }

  private take(sq: number) {
    const piece = this.squares[sq];
    const side = sideOf(piece);
    this.squares[sq] = 0;
    this.occupied[side * 3 + (sq >> 5)] &= ~(1 << (sq & 31));
    this.hash = (this.hash ^ keyOf(piece, sq)) >>> 0;
    this.material -= side === RED ? VALUE[kindOf(piece)] : -VALUE[kindOf(piece)];
    this.pst -= pstOf(piece, sq);
  }

  private flipSide() {
    this.side ^= 1;
    this.hash = (this.hash ^ SIDE_KEY) >>> 0;
  }

  /** Makes a pseudo-legal move; `undo` takes it back. */
  move(move: number) {
    const from = moveFrom(move);
    const to = moveTo(move);
    const captured = this.squares[to];
    this.undoCaptured[this.undoTop] = captured;
    this.undoHash[this.undoTop++] = this.hash;
    if (captured) this.take(to);
    const piece = this.squares[from];
    this.take(from);
    this.put(piece, to);
    this.flipSide();
  }

  undo(move: number) {
    const from = moveFrom(move);
    const to = moveTo(move);
    const captured = this.undoCaptured[--this.undoTop];
    const hash = this.undoHash[this.undoTop];
    const piece = this.squares[to];
    this.take(to);
    this.put(piece, from);
    if (captured) this.put(captured, to);
    this.side ^= 1;
    this.hash = hash;
  }

  nullMove() {
    this.flipSide();
  }

  undoNull() {
    this.flipSide();
  }

  /** Plays a game move for good: the undo history starts afresh. */
  play(move: number): boolean {
    if (!this.legalMoves().includes(move)) return false;
    this.move(move);
    this.undoTop = 0;
    return true;
  }

  /** Whether `by` attacks sq; kings facing each other on an open file count as attacks. */
  attacked(sq: number, by: number): boolean {
    const rays = RAYS[sq];
    const rook = pieceOf(by, ROOK);
    const cannon = pieceOf(by, CANNON);
    const king = pieceOf(by, KING);
    for (let d = 0; d < 4; d++) {
      const ray = rays[d];
      let i = 0;
      for (; i < ray.length; i++) {
        const p = this.squares[ray[i]];
        if (!p) continue;
        if (p === rook || (p === king && d < 2)) return true;
        break;
      }
      for (i++; i < ray.length; i++) {
        const p = this.squares[ray[i]];
        if (!p) continue;
        if (p === cannon) return true;
        break;
      }
    }
    const knights = KNIGHT_ATTACKERS[sq];
    const knight = pieceOf(by, KNIGHT);
    for (let i = 0; i < knights.length; i += 2) {
      if (this.squares[knights[i]] === knight && !this.squares[knights[i + 1]]) return true;
    }
    const pawn = pieceOf(by, PAWN);
    const behind = sq + (by === RED ? 9 : -9);
    if (behind >= 0 && behind < SQUARES && this.squares[behind] === pawn) return true;
    const c = col(sq);
    if (crossed(by, sq)) {
      if (c > 0 && this.squares[sq - 1] === pawn) return true;
      if (c < 8 && this.squares[sq + 1] === pawn) return true;
    }
    const steps = KING_STEPS[by][sq];
    for (let i = 0; i < steps.length; i++) if (this.squares[steps[i]] === king) return true;
    return false;
  }

  inCheck(side = this.side): boolean {
    return this.kings[side] >= 0 && this.attacked(this.kings[side], side ^ 1);
  }

  /** Writes the pseudo-legal moves of the side to move into out from start; answers the end. */
  generate(out: Int32Array, start: number, capturesOnly = false): number {
    let n = start;
    const side = this.side;
    const squares = this.squares;
    // Whether a piece of side may land on to: an empty square unless only captures are wanted,
    // or an enemy piece.
    const open = (to: number) => {
      const target = squares[to];
      return target ? (target - 1) >> 3 !== side : !capturesOnly;
    };
    for (let from = 0; from < SQUARES; from++) {
      const piece = squares[from];
      if (!piece || sideOf(piece) !== side) continue;
      const base = from * 128;
      switch (kindOf(piece)) {
        case ROOK:
          for (const ray of RAYS[from]) {
            for (let i = 0; i < ray.length; i++) {
              const to = ray[i];
              if (open(to)) out[n++] = base + to;
              if (squares[to]) break;
            }
          }
          break;
        case CANNON:
          for (const ray of RAYS[from]) {
            let i = 0;
            for (; i < ray.length && !squares[ray[i]]; i++) if (!capturesOnly) out[n++] = base + ray[i];
            for (i++; i < ray.length; i++) {
              const target = squares[ray[i]];
              if (!target) continue;
              if (sideOf(target) !== side) out[n++] = base + ray[i];
              break;
            }
          }
          break;
        case KNIGHT: {
          const steps = KNIGHT_STEPS[from];
          for (let i = 0; i < steps.length; i += 2) if (!squares[steps[i + 1]] && open(steps[i])) out[n++] = base + steps[i];
          break;
        }
        case BISHOP: {
          const steps = BISHOP_STEPS[side][from];
          for (let i = 0; i < steps.length; i += 2) if (!squares[steps[i + 1]] && open(steps[i])) out[n++] = base + steps[i];
          break;
        }
        case ADVISOR:
          for (const to of ADVISOR_STEPS[side][from]) if (open(to)) out[n++] = base + to;
          break;
        case KING:
          for (const to of KING_STEPS[side][from]) if (open(to)) out[n++] = base + to;
          break;
        case PAWN:
          for (const to of PAWN_STEPS[side][from]) if (open(to)) out[n++] = base + to;
          break;
      }
    }
    return n;
  }

  /** Whether the pseudo-legal move just made left the mover's king safe. */
  leftKingSafe(): boolean {
    return !this.inCheck(this.side ^ 1);
  }

  legalMoves(): number[] {
    const buffer = new Int32Array(256);
    const end = this.generate(buffer, 0);
    const out: number[] = [];
    for (let i = 0; i < end; i++) {
      this.move(buffer[i]);
      if (this.leftKingSafe()) out.push(buffer[i]);
      this.undo(buffer[i]);
    }
    return out;
  }

  /** Material plus piece-square sum from the side to move's view, within ±10000. */
  evaluate(): number {
    const score = this.side === RED ? this.material + this.pst : -(this.material + this.pst);
    return Math.max(-10000, Math.min(10000, score));
  }
}
