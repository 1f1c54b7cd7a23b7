// Evidence that a screen conflicting with the game is real: seen often and long enough, by
// independent full recognitions, without unreadable cells.
import type { RebuildEvidence, SyncSnapshot } from './sync-types';

const SPAN_MS = 600;
const OBSERVATIONS = 3;

export interface EvidenceInput {
  snapshot: SyncSnapshot;
  at: number;
  conflicts: number;
  missing: number;
  startPosition: boolean;
  singleCell: boolean;
}

export class RebuildRecord {
  evidence: RebuildEvidence | null = null;
  private startPosition = false;
  private timed = true;

  clear() {
    this.evidence = null;
  }

  factor() {
    return this.evidence?.singleCell ? 2 : 1;
  }

  needed() {
    return OBSERVATIONS * this.factor();
  }

  add(input: EvidenceInput): RebuildEvidence {
    const { snapshot, at } = input;
    if (!this.evidence || this.evidence.fen !== snapshot.fen) {
      this.evidence = {
        fen: snapshot.fen, observations: 0, full: 0, fast: 0, diffCells: 0, conflicts: 0, missing: 0,
        singleCell: input.singleCell, clean: true, firstAt: at, lastAt: at,
      };
    }
    const e = this.evidence;
    e.observations += 1;
    if (snapshot.recognitionSource === 'fast') e.fast += 1;
    else if (snapshot.recognitionSource === 'full') e.full += 1;
    e.lastAt = at;
    e.conflicts = input.conflicts;
    e.missing = input.missing;
    e.diffCells = input.conflicts + input.missing;
    e.singleCell = input.singleCell;
    e.clean = !(snapshot.unknownCells?.length);
    this.startPosition = input.startPosition;
    this.timed = !!snapshot.source && snapshot.source !== 'test';
    return e;
  }

  ready(): boolean {
    const e = this.evidence;
    if (!e) return false;
    const factor = this.factor();
    const span = e.lastAt - e.firstAt;
    const stable = this.startPosition || (this.timed && span >= 10 ? span >= SPAN_MS * factor : e.observations >= OBSERVATIONS * factor);
    const independent = this.startPosition || (e.full >= factor && e.observations >= 2);
    return e.clean && stable && independent;
  }

  // A frame skipped while holding: counted, it adds an observation at that time.
  noteHeld(at: number, counted: boolean): boolean {
    const e = this.evidence;
    if (!e || !counted) return false;
    e.observations += 1;
    e.lastAt = at;
    return e.clean && e.lastAt - e.firstAt >= SPAN_MS * this.factor();
  }
}
