// Which game variant an engine record plays, and the active engine of a variant.
import type { EngineRecord } from './engine-api';

export type Variant = 'jieqi' | 'xq';
const JIEQI_MARKS = ['jieqi', '揭棋', 'dravonix'];

export function recordVariant(record: EngineRecord): Variant {
  if (record.variant === 'jieqi' || record.variant === 'xq') return record.variant;
  const text = `${record.name ?? ''} ${record.path ?? ''}`.toLowerCase();
  return JIEQI_MARKS.some((mark) => text.includes(mark)) ? 'jieqi' : 'xq';
}

export const enginesOf = (records: EngineRecord[], variant: Variant) => records.filter((r) => recordVariant(r) === variant);

// The saved identifier when a record of the variant has it, else the variant's first, else none.
export function resolveActive(records: EngineRecord[], variant: Variant, saved: string | null | undefined): string {
  const own = enginesOf(records, variant);
  return own.find((r) => r.engineId === saved)?.engineId ?? own[0]?.engineId ?? '';
}

export const activeKey = (variant: Variant) => (variant === 'jieqi' ? 'activeEngineIdJieqi' : 'activeEngineId');
