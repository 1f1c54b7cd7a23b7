// The thread and hash choices of the engine panel, and the values saved in an engine's record.
import type { EngineOptionValue, EngineRecord } from '../packages/chess-engine';

export const DEFAULT_THREADS = 1;
export const DEFAULT_HASH_MB = 256;
const MIN_HASH_MB = 16;
const MAX_HASH_MB = 16384;

export function threadChoices(hardwareThreads: number | undefined): number[] {
  return Array.from({ length: hardwareThreads || 8 }, (_, i) => i + 1);
}

// Powers of two from 16 MB up to a quarter of the memory (never below 16 MB, never above 16 GB).
export function hashChoices(memoryBytes: number): number[] {
  const cap = Math.max(MIN_HASH_MB, Math.min(MAX_HASH_MB, Math.floor(memoryBytes / 4 / 1024 ** 2)));
  const sizes: number[] = [];
  for (let mb = MIN_HASH_MB; mb <= cap; mb *= 2) sizes.push(mb);
  return sizes;
}

export const hashLabel = (mb: number) => (mb >= 1024 ? `${mb / 1024}G` : `${mb}M`);

export function savedNumber(record: EngineRecord | undefined, name: string, fallback: number): number {
  const value = Number(record?.options?.find((o) => o.name === name)?.value);
  return Number.isFinite(value) && value > 0 ? value : fallback;
}

// The record's options with `name` set to `value`, replacing an option of that name.
export function withOption(options: EngineOptionValue[] | undefined, name: string, value: string): EngineOptionValue[] {
  const list = options ?? [];
  if (!list.some((o) => o.name === name)) return [...list, { name, value }];
  return list.map((o) => (o.name === name ? { name, value } : o));
}

// What is sent whenever the engine comes alive: every saved option, then Threads and Hash.
export function optionsOnStart(record: EngineRecord | undefined, threads: number, hash: number): [string, string][] {
  const saved = (record?.options ?? []).filter((o) => o.name && o.value !== '' && o.value != null && o.name !== 'Threads' && o.name !== 'Hash');
  return [...saved.map((o): [string, string] => [o.name, String(o.value)]), ['Threads', String(threads)], ['Hash', String(hash)]];
}
