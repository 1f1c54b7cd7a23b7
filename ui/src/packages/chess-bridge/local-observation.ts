// The fast path: the few cells that differ from the game's board are read from the templates
// (re-read from detail samples where there are some) and explained by one or two legal plies.
import { fileOf, fullCount, isHidden, isHiddenStartSquare, opponent, rankOf, roleAt, sideOf, squareName, writeFen, type Board, type Side } from '../chess-shared';
import type { Position } from '../chess-game';
import { MoveCache } from './candidates';
import { blockOf, type Differ } from './differ';
import type { Classification } from './templates';

const MAX_SUSPICIOUS = 32;
const MAX_EXPLAINED = 4;
const CLOSE = 0.3;
const CLEAR_OTHER = 0.5;
const HIDDEN_PER_SIDE = 15;

export interface ObservationInput {
  differ: Differ;
  position: Position;
  myColor: Side;
  text: string;
  unchangedBlocks: Set<number> | null;
  jieqi: boolean;
  // Detail samples of screen cells; absent or failing means cell readings only.
  fetchDetail?: (screenCells: number[]) => Promise<Uint8Array[]>;
  warn: (text: string) => void;
  noteHighlight: (cell: number) => void;
}

export interface Detail {
  screenCells: number[];
  samples: Uint8Array[];
}

export type Observation =
  | { ok: true; fen: string; moves: string[]; detail: Detail | null; settleFrames: number }
  | { ok: false; why: string; unknownCells: number[] };

interface Reading {
  cell: number;
  c: Classification;
  sample?: Uint8Array;
  scale: number;
  // The smallest distance between two learnt letters of the samples read from.
  gap: number;
}

const moveCache = new MoveCache();

export async function observeLocally(input: ObservationInput): Promise<Observation> {
  const { differ, position, jieqi } = input;
  const expected = position.board;
  const same = (a: string, b: string) => a === b || (jieqi && isHidden(a) && isHidden(b));
  const readsAs = (r: Reading, letter: string) => {
    if (!letter) return r.c.kind === 'empty' && r.c.distance < CLOSE * r.scale;
    if (r.c.kind !== 'piece' || !same(r.c.char!, letter)) return false;
    return (jieqi && isHidden(letter)) || r.c.distance < CLOSE * r.scale;
  };
  const unchanged = input.unchangedBlocks && differ.baselineMatchesLayout(expected) ? input.unchangedBlocks : null;
  const answerUnchanged = (): Observation => ({ ok: true, fen: sideSet(position, input.myColor), moves: [], detail: null, settleFrames: 1 });

  let readings: Reading[] = [];
  for (let cell = 0; cell < 90; cell++) {
    if (unchanged?.has(blockOf(differ.screenCell(cell)))) continue;
    const r: Reading = { cell, c: differ.classifyCell(input.text, cell), scale: differ.replaceScale, gap: differ.letterGap };
    if (r.c.kind === 'unknown' || !readsAs(r, expected[cell])) readings.push(r);
  }
  if (!readings.length) return answerUnchanged();
  if (readings.length > MAX_SUSPICIOUS) return decline('变动格 ' + readings.length + ' 个超上限');

  let detail: Detail | null = null;
  if (differ.detailReady && input.fetchDetail) {
    const screenCells = readings.map((r) => differ.screenCell(r.cell));
    try {
      const samples = await input.fetchDetail(screenCells);
      detail = { screenCells, samples };
      readings = readings.map((r, i) =>
        samples[i] ? { cell: r.cell, sample: samples[i], c: differ.classifyDetail(samples[i]), scale: differ.detailScale, gap: differ.detailLetterGap } : r,
      );
    } catch {
      input.warn('变动格细节特征获取失败（退回描述子分类）');
    }
  }
  const unreadable = readings.find((r) => r.c.kind === 'unknown');
  if (unreadable) return decline('格' + unreadable.cell + ' 细节仍读不清', [unreadable.cell]);
  const changed = readings.filter((r) => !readsAs(r, expected[r.cell]));
  if (!changed.length) return answerUnchanged();
  if (jieqi && changed.length === 1 && changed[0].c.kind === 'piece' && same(changed[0].c.char!, expected[changed[0].cell])) {
    input.noteHighlight(changed[0].cell);
    return answerUnchanged();
  }
  const read = new Map(changed.map((r) => [r.cell, r]));
  const describe = (why: string) =>
    why + '：画面[' + changed.map((r) => r.cell + '=' + readText(r.c)).join(',') + '] 锚点[' +
    changed.map((r) => r.cell + '=' + (expected[r.cell] || '空')).join(',') + ']';
  const sequences = changed.length > MAX_EXPLAINED ? [] : explain(position, read, jieqi);
  if (sequences.length > 1) return decline(describe('多解歧义'));
  if (!sequences.length) return decline(describe('无着法解释'));
  const sequence = sequences[0];

  const failure = verifyEndPoints(input, sequence, read);
  if (failure) return decline('端点未落定：' + failure);
  const settleFrames = sequence.plies.some((p) => ['R', 'C'].includes(p.role) && p.span > 1) ? 2 : 1;
  const fen = writeFen({ ...position, board: sequence.board, pool: sequence.pool, side: input.myColor });
  return { ok: true, fen, moves: sequence.plies.map((p) => p.text), detail, settleFrames };
}

const decline = (why: string, unknownCells: number[] = []): Observation => ({ ok: false, why, unknownCells });
const readText = (c: Classification) => (c.kind === 'piece' ? c.char! : c.kind === 'empty' ? '空' : '?');

function sideSet(position: Position, side: Side) {
  return writeFen({ ...position, side });
}

interface Ply {
  from: number;
  to: number;
  text: string;
  role: string;
  span: number;
}

interface Sequence {
  plies: Ply[];
  board: Board;
  before: Board;
  pool: Record<string, number>;
}

// Every sequence of one or two plies whose result differs from the position exactly on the changed cells.
function explain(position: Position, read: Map<number, Reading>, jieqi: boolean): Sequence[] {
  const changed = new Set(read.keys());
  const found: Sequence[] = [];
  const extend = (board: Board, side: Side, pool: Record<string, number>, plies: Ply[]) => {
    const reach = new Set(changed);
    for (const p of plies) reach.add(p.from).add(p.to);
    for (const move of moveCache.moves(board, side, position.variant, false)) {
      if (!changed.has(move.from) || !reach.has(move.to)) continue;
      const mover = board[move.from];
      let landed = mover;
      const nextPool = { ...pool };
      if (jieqi && isHidden(mover)) {
        const shown = read.get(move.to);
        const letter = shown?.c.kind === 'piece' ? shown.c.char! : '';
        if (!letter || isHidden(letter) || sideOf(letter) !== side) continue;
        // An identity not learnt yet reads as the nearest learnt one, as far from it as letters are
        // from each other: only a reading well inside that names what was revealed.
        if (!(shown!.c.distance < CLOSE * shown!.gap)) continue;
        if (Object.keys(pool).length && !(pool[letter] > 0)) continue;
        landed = letter;
        if (nextPool[letter]) nextPool[letter] -= 1;
      }
      const next = [...board];
      next[move.to] = landed;
      next[move.from] = '';
      const span = Math.abs(fileOf(move.from) - fileOf(move.to)) + Math.abs(rankOf(move.from) - rankOf(move.to));
      const ply: Ply = {
        from: move.from, to: move.to, role: roleAt(board, move.from), span,
        text: squareName(move.from) + squareName(move.to) + (landed !== mover ? landed : ''),
      };
      const line = [...plies, ply];
      if (explainsExactly(position.board, next, changed)) found.push({ plies: line, board: next, before: board, pool: nextPool });
      if (line.length < 2) extend(next, opponent(side), nextPool, line);
    }
  };
  extend(position.board, position.side, position.pool, []);
  return found;
}

function explainsExactly(start: Board, end: Board, changed: Set<number>) {
  for (let i = 0; i < 90; i++) if ((start[i] !== end[i]) !== changed.has(i)) return false;
  return true;
}

// Destinations must show their piece (or the moved piece's own detail picture); origins must show
// what is left there, or an afterimage of a piece that could not stand there.
function verifyEndPoints(input: ObservationInput, sequence: Sequence, read: Map<number, Reading>): string | null {
  const { differ, text, position, jieqi } = input;
  const end = sequence.board;
  const lands = (cell: number, letter: string) => {
    const r = read.get(cell);
    if (jieqi && letter && r?.c.kind === 'piece' && r.c.char === letter) return true;
    return r?.sample ? differ.matchesDetailLanded(r.sample, letter) : differ.matchesCellLanded(text, cell, letter);
  };
  const fail = (cell: number, letter: string) => {
    const c = read.get(cell)?.c ?? differ.classifyCell(text, cell);
    return '格' + cell + ' 期望' + (letter ? `'${letter}'` : '空') + ' 实得' + (c.kind === 'piece' ? `'${c.char}'` : c.kind);
  };
  for (const ply of sequence.plies) {
    const letter = end[ply.to];
    const r = read.get(ply.to);
    // A revealed piece is never face down again, however close the two pictures are.
    if (jieqi && letter && !isHidden(letter) && r?.c.kind === 'piece' && isHidden(r.c.char!)) return fail(ply.to, letter);
    if (lands(ply.to, letter)) continue;
    const other = r?.sample && r.c.kind === 'piece' && sideOf(r.c.char!) !== sideOf(letter) && r.c.distance < CLEAR_OTHER * differ.detailScale;
    if (position.board[ply.to] && other) return fail(ply.to, letter);
    if (r?.sample && differ.matchesDetailMotion(r.sample, differ.detailAnchorAt(differ.screenCell(ply.from)))) continue;
    return fail(ply.to, letter);
  }
  for (const ply of sequence.plies) {
    const letter = end[ply.from];
    if (lands(ply.from, letter)) continue;
    const r = read.get(ply.from);
    const afterimage = r && r.c.kind === 'piece' && r.c.distance < r.scale && !couldStand(r.c.char!, ply.from, end, jieqi);
    if (!afterimage) return fail(ply.from, letter);
  }
  return null;
}

const PALACE = new Set([3, 4, 5, 12, 13, 14, 21, 22, 23]);
const ADVISOR = new Set([3, 5, 13, 21, 23]);
const ELEPHANT = new Set([2, 6, 18, 22, 26, 38, 42]);

// Whether a piece of that letter could stand on the cell beside the pieces of the board.
function couldStand(letter: string, cell: number, board: Board, jieqi: boolean): boolean {
  const side = sideOf(letter);
  const own = side === 'w' ? 89 - cell : cell; // the cell seen from the side's own back rank at the top
  const count = board.filter((p) => p === letter).length;
  if (isHidden(letter)) return count < HIDDEN_PER_SIDE && isHiddenStart(cell, side);
  if (count >= (letter.toUpperCase() === 'K' ? 1 : fullCount(letter))) return false;
  const kind = letter.toUpperCase();
  if (kind === 'K') return PALACE.has(own);
  if (jieqi) return true;
  if (kind === 'A') return ADVISOR.has(own);
  if (kind === 'B') return ELEPHANT.has(own);
  if (kind === 'P') return Math.floor(own / 9) >= 5 || (Math.floor(own / 9) >= 3 && (own % 9) % 2 === 0);
  return true;
}

// A hidden piece stands only where one of its side starts, never on the king's point.
const isHiddenStart = (cell: number, side: Side) => isHiddenStartSquare(cell, side) && cell !== (side === 'w' ? 85 : 4);
