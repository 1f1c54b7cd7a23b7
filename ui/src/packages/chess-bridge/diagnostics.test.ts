import { describe, expect, it } from 'vitest';
import { DIAG_STORAGE_KEY, DiagnosticsRing } from './diagnostics';

function storage() {
  const items = new Map<string, string>();
  return { items, getItem: (k: string) => items.get(k) ?? null, setItem: (k: string, v: string) => void items.set(k, v) };
}

function rig(store = storage()) {
  const timers: (() => void)[] = [];
  const printed: string[] = [];
  const ring = new DiagnosticsRing({ storage: store, now: () => 42, setTimeout: (fn) => timers.push(fn), print: (l) => printed.push(l) });
  return { ring, store, timers, printed };
}

describe('the diagnostics ring', () => {
  it('keeps 400 entries, writes the last 200 once per pending write, and cuts long data', () => {
    const r = rig();
    for (let i = 0; i < 450; i++) r.ring.add(i % 2 ? '识别' : undefined, 'm' + i, { i });
    expect(r.timers).toHaveLength(1);
    expect(r.store.items.has(DIAG_STORAGE_KEY)).toBe(false);
    r.timers[0]();
    const stored = JSON.parse(r.store.items.get(DIAG_STORAGE_KEY)!);
    expect(stored).toHaveLength(200);
    expect(stored[199]).toEqual({ t: 42, seq: 450, cat: '识别', msg: 'm449', data: '{"i":449}' });
    expect(r.ring.list()).toHaveLength(400);
    expect(r.ring.list()[0].seq).toBe(51);
    expect(r.printed[0]).toBe('[DIAG][其他] m0 | {"i":0}');
    const long = r.ring.add('分析', 'x', 'y'.repeat(300));
    expect(long.data).toBe('y'.repeat(220) + '…');
  });

  it('comes back after a reload with its sequence going on', () => {
    const first = rig();
    for (let i = 0; i < 5; i++) first.ring.add('同步', 'm' + i);
    first.timers[0]();
    const second = rig(first.store);
    expect(second.ring.list().map((e) => e.msg)).toEqual(['m0', 'm1', 'm2', 'm3', 'm4']);
    expect(second.ring.add('同步', 'next').seq).toBe(6);
  });

  it('hands every entry to its listeners and survives a broken stored copy', () => {
    const store = storage();
    store.setItem(DIAG_STORAGE_KEY, '{oops');
    const r = rig(store);
    const seen: string[] = [];
    r.ring.onEntry((e) => seen.push(e.msg));
    r.ring.add('识别', 'a');
    expect(seen).toEqual(['a']);
    expect(r.ring.list()).toHaveLength(1);
  });
});
