// Files the record-file fuzzer found failing, read as the program opens them: each gives the
// record or the readers' own error it should.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { lineOfRecord } from '../packages/chess-manual';
import { kindToOpen } from './record-kinds';
import { readRecordBytes } from './record-read';

const fixture = (name: string) => new Uint8Array(readFileSync(new URL(`./fuzz-fixtures/${name}`, import.meta.url)));

describe('record files the fuzzer found failing', () => {
  it.each([
    // A move tag's name, taken from the file, once went into a pattern and failed it.
    ['move-tag-name-in-gbk.dhtmlxq', 0],
  ])('%s gives a record of %i moves', async (name, moves) => {
    const record = await readRecordBytes(kindToOpen(name), fixture(name));
    expect(lineOfRecord(record).moves).toHaveLength(moves);
  });
});
