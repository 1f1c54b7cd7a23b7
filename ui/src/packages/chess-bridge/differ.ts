// Change detection on the capture's cell samples: what moved since the last confirmed frame, whether
// the picture is still, and what each cell shows by the templates learnt from confirmed boards.
import { createLogger, sideOf, type Logger } from '../chess-shared';
import { boardKey, DETAIL_BYTES, parseCells, parseDetailText, sampleDistance } from './feature-text';
import { boardOf } from './screen-board';
import { ClassCache, learn, letterGap, nearest, UNKNOWN, type Classification, type Templates } from './templates';

const STILL = 8;
const FORCE_CHANGED_MS = 30000;
const MAX_TOLERANCE = 1.5;
const MISFITS_TO_DROP = 3;
const TOLERANCE_MARGIN = 1.1;
const MOTION_MATCH = 0.5;

export interface ChangeCheck {
  changed: boolean;
  changedCells: number[] | null;
  still: boolean;
  boardKey: string;
  unchangedBlocks: Set<number> | null;
}

export interface DifferOptions {
  logger?: Logger;
  now?: () => number;
}

// Block of 2 rows × 3 columns of a screen cell.
export const blockOf = (screenCell: number) => Math.floor(Math.floor(screenCell / 9) / 2) * 3 + Math.floor((screenCell % 9) / 3);
const classKey = (c: Classification) => (c.kind === 'piece' ? c.char! : c.kind);

export class Differ {
  private readonly log: Logger;
  private readonly now: () => number;
  private baseline: Uint8Array[] | null = null;
  private baselineChars: string[] | null = null;
  private previous: Uint8Array[] | null = null;
  private baselineAt = 0;
  private templates: Templates | null = null;
  private details: Templates | null = null;
  private detailVersion = 0;
  private anchors = new Map<number, Uint8Array>();
  private readonly cellCache = new ClassCache();
  private readonly detailCache = new ClassCache();
  private tolerance = 1;
  private misfits = 0;
  private parsed: { text: string; cells: Uint8Array[] } | null = null;
  private mirrored = false;

  constructor(options: DifferOptions = {}) {
    this.log = options.logger ?? createLogger();
    this.now = options.now ?? Date.now;
  }

  get replaceScale() {
    return this.templates?.replaceScale ?? 0;
  }
  get detailScale() {
    return this.details?.replaceScale ?? 0;
  }
  get letterGap() {
    return letterGap(this.templates);
  }
  get detailLetterGap() {
    return letterGap(this.details);
  }
  get detailReady() {
    return !!this.details;
  }
  get hasTemplates() {
    return !!this.templates;
  }
  get landedTolerance() {
    return this.tolerance;
  }
  get mirror() {
    return this.mirrored;
  }
  get version() {
    return this.detailVersion;
  }

  screenCell(boardCell: number) {
    return this.mirrored ? 89 - boardCell : boardCell;
  }

  setMirror(flag: boolean) {
    if (flag === this.mirrored) return;
    this.mirrored = flag;
    this.dropTemplates();
  }

  cells(text: string): Uint8Array[] {
    if (this.parsed?.text !== text) this.parsed = { text, cells: parseCells(text) };
    return this.parsed.cells;
  }

  check(text: string): ChangeCheck {
    const cells = this.cells(text);
    const key = boardKey(cells);
    const still = this.isStill(cells);
    this.previous = cells;
    const baseline = this.baseline;
    if (!baseline || baseline.length !== cells.length) {
      return { changed: true, changedCells: null, still, boardKey: key, unchangedBlocks: null };
    }
    const distances = cells.map((cell, n) => sampleDistance(cell, baseline[n]));
    const threshold = splitAtLargestGap(distances);
    const changedCells: number[] = [];
    const movedBlocks = new Set<number>();
    distances.forEach((d, n) => {
      if (d > threshold) changedCells.push(this.screenCell(n));
      if (d > STILL) movedBlocks.add(blockOf(n));
    });
    const unchangedBlocks = new Set<number>();
    for (let block = 0; block < 15; block++) if (!movedBlocks.has(block)) unchangedBlocks.add(block);
    const changed = changedCells.length > 0 || this.now() - this.baselineAt >= FORCE_CHANGED_MS;
    return { changed, changedCells, still, boardKey: key, unchangedBlocks };
  }

  private isStill(cells: Uint8Array[]): boolean {
    const previous = this.previous;
    if (!previous || previous.length !== cells.length || !cells.length) return false;
    for (let n = 0; n < cells.length; n++) {
      if (sampleDistance(cells[n], previous[n], STILL + 1) <= STILL) continue;
      if (!this.templates) return false;
      if (classKey(this.classifySample(cells[n])) !== classKey(this.classifySample(previous[n]))) return false;
    }
    return true;
  }

  update(text: string) {
    this.baseline = this.cells(text);
    this.baselineAt = this.now();
    this.baselineChars = this.templates
      ? this.baseline.map((cell) => {
          const c = this.classifySample(cell);
          return c.kind === 'piece' ? c.char! : '';
        })
      : null;
  }

  baselineMatchesLayout(boardLetters: string[]): boolean {
    const chars = this.baselineChars;
    if (!chars || chars.length !== 90) return false;
    return boardLetters.every((letter, b) => (letter ?? '') === chars[this.screenCell(b)]);
  }

  buildTemplates(text: string, fen: string) {
    const board = boardOf(fen);
    const cells = this.cells(text);
    if (!board || cells.length !== 90) return;
    const samples = board.map((letter, b) => ({ sample: cells[this.screenCell(b)], letter }));
    const { templates, changed } = learn(this.templates, samples);
    if (!templates) this.templates = null;
    else if (changed || !this.templates) this.templates = templates;
    else this.templates.replaceScale = templates.replaceScale;
    if (changed || !templates) this.cellCache.clear();
    this.misfits = 0;
  }

  calibrate(text: string, fen: string) {
    const board = boardOf(fen);
    const templates = this.templates;
    if (!board || !templates || !templates.replaceScale) return;
    let largest = 0;
    for (let b = 0; b < 90; b++) {
      const letter = board[b];
      if (!letter) continue;
      const c = this.classifyCell(text, b);
      if (c.kind !== 'piece' || sideOf(c.char!) !== sideOf(letter)) continue;
      const ratio = c.distance / templates.replaceScale;
      largest = Math.max(largest, ratio);
      if (ratio > MAX_TOLERANCE && ++this.misfits >= MISFITS_TO_DROP) {
        this.log.warn('[Differ] 模板库与画面系统性不符（同子距离远超量级），弃库待重建');
        this.dropTemplates();
        return;
      }
    }
    const raised = Math.min(MAX_TOLERANCE, Math.max(this.tolerance, TOLERANCE_MARGIN * largest));
    if (raised > this.tolerance) {
      this.log.info('[Differ] 端点容忍线自校准 ' + this.tolerance.toFixed(2) + ' → ' + raised.toFixed(2) + ' 量级');
      this.tolerance = raised;
    }
  }

  private classifySample(sample: Uint8Array): Classification {
    if (!this.templates) return UNKNOWN;
    return this.cellCache.get(sample, () => nearest(this.templates, sample));
  }

  classifyCell(text: string, boardCell: number): Classification {
    const sample = this.cells(text)[this.screenCell(boardCell)];
    return sample ? this.classifySample(sample) : UNKNOWN;
  }

  matchesCellLanded(text: string, boardCell: number, expected: string): boolean {
    return landed(this.classifyCell(text, boardCell), expected, this.replaceScale * this.tolerance);
  }

  parseDetail(text: string) {
    return parseDetailText(text);
  }

  buildDetailTemplates(samples: Uint8Array[], screenCells: number[], fen: string) {
    const board = boardOf(fen);
    if (!board) return;
    const taken: { sample: Uint8Array; letter: string }[] = [];
    samples.forEach((sample, i) => {
      const screen = screenCells[i];
      if (sample?.length !== DETAIL_BYTES || screen === undefined) return;
      taken.push({ sample, letter: board[this.screenCell(screen)] ?? '' });
      this.anchors.set(screen, sample);
    });
    const { templates, changed } = learn(this.details, taken);
    if (!templates) return;
    if (changed || !this.details) {
      this.details = templates;
      this.detailVersion++;
      this.detailCache.clear();
    } else this.details.replaceScale = templates.replaceScale;
  }

  classifyDetail(sample: Uint8Array): Classification {
    if (!this.details || sample.length !== DETAIL_BYTES) return UNKNOWN;
    return this.detailCache.get(sample, () => nearest(this.details, sample));
  }

  matchesDetailLanded(sample: Uint8Array, expected: string): boolean {
    return landed(this.classifyDetail(sample), expected, this.detailScale * this.tolerance);
  }

  matchesDetailMotion(a: Uint8Array | undefined, b: Uint8Array | undefined): boolean {
    if (!a || !b || !this.details) return false;
    const bound = MOTION_MATCH * this.detailScale;
    return sampleDistance(a, b, bound) < bound;
  }

  detailAnchorAt(screenCell: number) {
    return this.anchors.get(screenCell);
  }

  private dropTemplates() {
    this.templates = null;
    this.details = null;
    this.detailVersion++;
    this.anchors = new Map();
    this.cellCache.clear();
    this.detailCache.clear();
    this.baselineChars = null;
    this.tolerance = 1;
    this.misfits = 0;
  }

  reset() {
    this.dropTemplates();
    this.baseline = null;
    this.previous = null;
    this.parsed = null;
    this.baselineAt = 0;
  }
}

// Expected piece: a piece of its colour within the bound; expected empty: read empty.
function landed(c: Classification, expected: string, bound: number) {
  if (!expected) return c.kind === 'empty';
  return c.kind === 'piece' && sideOf(c.char!) === sideOf(expected) && c.distance < bound;
}

// The threshold between unchanged and changed cells: the middle of the largest gap between
// distinct sorted distances; when all are equal, that value (so all change only when above 0).
// Cells above the returned threshold count as changed.
export function splitAtLargestGap(distances: number[]): number {
  const sorted = [...distances].sort((a, b) => a - b);
  let gap = 0;
  let threshold = -1;
  for (let i = 1; i < sorted.length; i++) {
    const d = sorted[i] - sorted[i - 1];
    if (d > gap) {
      gap = d;
      threshold = (sorted[i] + sorted[i - 1]) / 2;
    }
  }
  if (gap > 0) return threshold;
  const all = sorted[0] ?? 0;
  return all > 0 ? all - 1 : 0;
}
