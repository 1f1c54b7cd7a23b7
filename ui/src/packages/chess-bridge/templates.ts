// Samples of empty cells and of each piece letter learnt from confirmed recognitions, the typical
// piece-to-empty distance, and nearest-sample classification cached by content.
import { fnv1a, sameBytes, sampleDistance } from './feature-text';

const PER_LETTER = 8;
const SCALE_QUANTILE = 0.1;
const DEDUPE = 0.05;
const CACHE_HASHES = 4096;

export interface Templates {
  empty: Uint8Array[];
  pieces: Map<string, Uint8Array[]>;
  replaceScale: number;
}

export interface Classification {
  kind: 'empty' | 'piece' | 'unknown';
  char?: string;
  distance: number;
}

export const UNKNOWN: Classification = { kind: 'unknown', distance: Infinity };

// One learning step: `samples` paired with the letters of their cells ('' for empty).
// Returns the new templates (null when no piece and empty pair exists) and whether a list changed.
export function learn(current: Templates | null, samples: { sample: Uint8Array; letter: string }[]) {
  const radius = DEDUPE * (current?.replaceScale ?? 0);
  const empty = [...(current?.empty ?? [])];
  const pieces = new Map([...(current?.pieces ?? new Map<string, Uint8Array[]>())].map(([k, v]) => [k, [...v]]));
  let changed = false;
  const near = (list: Uint8Array[], sample: Uint8Array) => list.some((kept) => sampleDistance(kept, sample, radius + 1) <= radius);
  for (const { sample, letter } of samples) {
    const list = letter ? (pieces.get(letter) ?? []) : empty;
    if (near(list, sample)) continue;
    list.push(sample);
    if (letter) {
      if (list.length > PER_LETTER) list.shift();
      pieces.set(letter, list);
    }
    changed = true;
  }
  const distances: number[] = [];
  for (const list of pieces.values()) for (const p of list) for (const e of empty) distances.push(sampleDistance(p, e));
  if (!distances.length) return { templates: null, changed: true };
  distances.sort((a, b) => a - b);
  const replaceScale = distances[Math.min(Math.floor(SCALE_QUANTILE * distances.length), distances.length - 1)];
  return { templates: { empty, pieces, replaceScale }, changed: changed || !current };
}

const gaps = new WeakMap<Templates, number>();

// The smallest distance between samples of two different letters: how finely the templates tell
// pieces apart (a letter's lists only change in a new templates object, so it is kept per object).
export function letterGap(templates: Templates | null): number {
  if (!templates) return 0;
  let gap = gaps.get(templates);
  if (gap !== undefined) return gap;
  gap = Infinity;
  const lists = [...templates.pieces.values()];
  for (let i = 0; i < lists.length; i++) {
    for (let j = i + 1; j < lists.length; j++) {
      for (const a of lists[i]) for (const b of lists[j]) gap = Math.min(gap, sampleDistance(a, b, gap));
    }
  }
  gaps.set(templates, gap);
  return gap;
}

// Nearest sample: the empty ones first, then each letter's in the order learnt; ties keep the earlier.
export function nearest(templates: Templates | null, sample: Uint8Array): Classification {
  if (!templates) return UNKNOWN;
  let best: Classification = UNKNOWN;
  for (const e of templates.empty) {
    const d = sampleDistance(e, sample, best.distance);
    if (d < best.distance) best = { kind: 'empty', distance: d };
  }
  for (const [letter, list] of templates.pieces) {
    for (const p of list) {
      const d = sampleDistance(p, sample, best.distance);
      if (d < best.distance) best = { kind: 'piece', char: letter, distance: d };
    }
  }
  return best;
}

// Results by the FNV-1a hash of the sample, the bytes compared on a hit; emptied when full.
export class ClassCache {
  private readonly map = new Map<number, { bytes: Uint8Array; result: Classification }[]>();

  get(sample: Uint8Array, compute: () => Classification): Classification {
    const hash = fnv1a(sample);
    const bucket = this.map.get(hash);
    const hit = bucket?.find((entry) => sameBytes(entry.bytes, sample));
    if (hit) return hit.result;
    const result = compute();
    if (bucket) bucket.push({ bytes: sample.slice(), result });
    else {
      if (this.map.size >= CACHE_HASHES) this.map.clear();
      this.map.set(hash, [{ bytes: sample.slice(), result }]);
    }
    return result;
  }

  clear() {
    this.map.clear();
  }

  get size() {
    return this.map.size;
  }
}
