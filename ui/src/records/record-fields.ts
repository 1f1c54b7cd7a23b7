// The descriptive fields the record editor shows, and the result choices written in the form the
// records themselves use.
import { outcomeOf, type Outcome } from '../packages/chess-manual';
import { resultLabel } from './record-rows';

export const RECORD_FIELDS: readonly { key: string; label: string; long?: boolean }[] = [
  { key: 'Event', label: '赛事' },
  { key: 'EventRound', label: '轮次' },
  { key: 'Date', label: '日期' },
  { key: 'Site', label: '地点' },
  { key: 'WhitePlayer', label: '红方' },
  { key: 'BlackPlayer', label: '黑方' },
  { key: 'WhiteElo', label: '红方等级分' },
  { key: 'BlackElo', label: '黑方等级分' },
  { key: 'Opening', label: '开局' },
  { key: 'Variation', label: '变例' },
  { key: 'Ecco', label: 'ECCO' },
  { key: 'Source', label: '来源' },
  { key: 'Author', label: '作者' },
  { key: 'Comment', label: '备注', long: true },
];

const WRITTEN: Record<Outcome, string> = { red: '红先胜', black: '红先负', draw: '红先和', unknown: '' };

export const RESULT_CHOICES = (['red', 'black', 'draw', 'unknown'] as const).map((outcome) => ({
  value: outcome, label: resultLabel(WRITTEN[outcome] || '*'),
}));

// A chosen result replaces the stored text only when it says something else.
export function resultAfterChoice(stored: string | undefined, chosen: Outcome): string {
  return outcomeOf(stored) === chosen ? (stored ?? '') : WRITTEN[chosen];
}
