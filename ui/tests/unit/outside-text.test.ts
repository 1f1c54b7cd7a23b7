// Every page may call every command, so outside text (records, engine lines, window titles,
// remote answers) must never become markup: no source of the interface may write HTML.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, it } from 'vitest';

const src = fileURLToPath(new URL('../../src/', import.meta.url));
const MARKUP_SINKS = /v-html|innerHTML|outerHTML|insertAdjacentHTML|document\.write|createContextualFragment/;

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.(ts|vue)$/.test(entry.name) && !entry.name.endsWith('.test.ts') ? [path] : [];
  });
}

it('no interface source writes HTML', () => {
  const files = sources(src);
  expect(files.length).toBeGreaterThan(10);
  const offenders = files.filter((file) => MARKUP_SINKS.test(readFileSync(file, 'utf8')));
  expect(offenders.map((file) => relative(src, file))).toEqual([]);
});
