import { describe, expect, it } from 'vitest';
import type { EngineRecord } from './engine-api';
import { recordVariant, resolveActive } from './record-variant';

const record = (fields: Partial<EngineRecord>): EngineRecord => ({ engineId: 'e', comm: 'process', name: 'E', ...fields });

describe('engine record variant', () => {
  it.each([
    [{ variant: 'xq', name: 'jieqi master' }, 'xq'],
    [{ variant: 'jieqi' }, 'jieqi'],
    [{ name: 'JieQi-Pro' }, 'jieqi'],
    [{ name: '揭棋引擎' }, 'jieqi'],
    [{ path: '/opt/engines/DRAVONIX-avx2' }, 'jieqi'],
    [{ name: 'Pikafish', path: '/e/pikafish', variant: 'other' }, 'xq'],
  ])('%j plays %s', (fields, variant) => {
    expect(recordVariant(record(fields))).toBe(variant);
  });

  const records = [record({ engineId: 'x1', variant: 'xq' }), record({ engineId: 'j1', variant: 'jieqi' }), record({ engineId: 'j2', variant: 'jieqi' })];
  it.each([
    ['jieqi', 'j2', 'j2'],
    ['jieqi', 'x1', 'j1'],
    ['jieqi', '', 'j1'],
    ['xq', 'gone', 'x1'],
  ] as const)('resolves %s with %s saved to %s', (variant, saved, id) => {
    expect(resolveActive(records, variant, saved)).toBe(id);
  });

  it('resolves to none without a record of the variant', () => {
    expect(resolveActive(records.slice(0, 1), 'jieqi', 'x1')).toBe('');
  });
});
