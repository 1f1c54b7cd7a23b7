// What the game synchroniser is handed and what it answers.

export interface SyncSnapshot {
  fen: string;
  pieces?: unknown[];
  timestamp?: number;
  source?: 'screen' | 'camera' | 'test';
  recognitionSource?: 'full' | 'fast';
  board?: unknown;
  unknownCells?: number[];
  autoClick?: boolean;
}

export interface RebuildEvidence {
  fen: string;
  observations: number;
  full: number;
  fast: number;
  diffCells: number;
  conflicts: number;
  missing: number;
  singleCell: boolean;
  clean: boolean;
  firstAt: number;
  lastAt: number;
}

interface Carried {
  fen: string;
  snapshot?: SyncSnapshot;
}

export type SyncEvent = Carried &
  (
    | { event: 'newGame'; reused?: boolean; desyncReason?: string }
    | { event: 'move'; move: string; moves?: string[]; allowMeeting?: boolean }
    | { event: 'undo' }
    | { event: 'lost'; reason: 'frame' | 'board' | 'recognize' }
    | { event: 'occluded'; reason: 'board' }
    | { event: 'noChange'; rewound?: boolean }
    | {
        event: 'transition';
        waiting?: boolean;
        hold?: boolean;
        undecided?: boolean;
        unreadableCells?: number;
        noMatch?: boolean;
        conflictCells?: number;
        evidence?: RebuildEvidence;
        desyncReason?: string;
      }
  );

export type Verdict = 'none' | 'pending' | 'fulfilled' | 'superseded' | 'unfulfilled';

export interface Commitment {
  move: string;
  expectFen: string;
  fromFen: string;
  at: number;
  verdict: Verdict;
  evidence: { event: string; fen: string; at: number } | null;
}
