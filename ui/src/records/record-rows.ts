// What the record list shows of a stored record: one text per column, "--" where the record has
// none, the result in words, and the position its cover is drawn from.
import type { RecordDocument } from '../packages/chess-game';
import { outcomeOf, type Outcome } from '../packages/chess-manual';
import { JIEQI_START_FEN, XIANGQI_START_FEN } from '../packages/chess-shared';
import { LOCKED_VARIANT } from '../stores/settings-document';

export const RECORDS_PER_PAGE = 10;
export const MISSING = '--';

const RESULT_LABELS: Record<Outcome, string> = { red: '红胜', black: '黑胜', draw: '和棋', unknown: '未知' };
export const resultLabel = (result: string | undefined) => RESULT_LABELS[outcomeOf(result)];

export interface RecordRow {
  id: string;
  name: string;
  opening: string;
  red: string;
  black: string;
  result: string;
  moves: string;
  round: string;
  source: string;
}

const shown = (value: unknown) => (typeof value === 'string' && value.trim() ? value : MISSING);

export function recordRow(record: RecordDocument): RecordRow {
  const metadata = record.metadata ?? {};
  return {
    id: record.manualId,
    name: shown(record.name || metadata.Title),
    opening: shown(metadata.Opening),
    red: shown(metadata.WhitePlayer),
    black: shown(metadata.BlackPlayer),
    result: metadata.Result?.trim() ? resultLabel(metadata.Result) : MISSING,
    moves: shown(metadata.MoveCount),
    round: shown(metadata.EventRound),
    source: shown(metadata.Source),
  };
}

const STANDARD_START = LOCKED_VARIANT === 'jieqi' ? JIEQI_START_FEN : XIANGQI_START_FEN;

// The cover shows where the game starts: the record's start, its FEN tag, else the usual start.
export const coverFen = (record: RecordDocument) =>
  record.fen?.trim() || record.moveTree?.initialFen?.trim() || record.metadata?.FEN?.trim() || STANDARD_START;

export const pageOf = <T>(items: readonly T[], page: number) => items.slice((page - 1) * RECORDS_PER_PAGE, page * RECORDS_PER_PAGE);
