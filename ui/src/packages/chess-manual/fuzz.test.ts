// Every reader faced with damaged input gives a record or an Error with a text, never anything else.
import { describe, expect, it } from 'vitest';
import { XIANGQI_START_FEN } from '../chess-shared';
import { readManual, writeManual, type ManualData } from './formats';
import { record } from './test-records';

const metadata = { Title: '样本', Result: '红先胜', WhitePlayer: '甲', BlackPlayer: '乙' };
const sample = record(XIANGQI_START_FEN, ['h2e2', 'h9g7', 'h0g2', 'i9h9', 'i0h0', 'b9c7'], metadata, { 0: '评注0', 2: '评注2', 4: '评注4' });

let state = 12345;
const random = () => ((state = (state * 1103515245 + 12345) % 2147483648) / 2147483648);

function damaged(data: ManualData): ManualData[] {
  const bytes = typeof data === 'string' ? [...data] : [...data];
  const variants: (string | number)[][] = [];
  for (let cut = 0; cut < bytes.length; cut += Math.max(1, Math.floor(bytes.length / 40))) variants.push(bytes.slice(0, cut));
  for (let round = 0; round < 40; round++) {
    const copy = [...bytes];
    for (let flips = 0; flips < 4; flips++) {
      const at = Math.floor(random() * copy.length);
      copy[at] = typeof data === 'string' ? String.fromCharCode(32 + Math.floor(random() * 95)) : Math.floor(random() * 256);
    }
    variants.push(copy);
  }
  variants.push(Array.from({ length: 300 }, () => (typeof data === 'string' ? String.fromCharCode(Math.floor(random() * 0x9fff)) : Math.floor(random() * 256))));
  return variants.map((v) => (typeof data === 'string' ? v.join('') : Uint8Array.from(v as number[])));
}

describe('readers on damaged input', () => {
  it.each(['pgn', 'dhtmlxq', 'pfc', 'che', 'mxq', 'xqf'])('%s', async (kind) => {
    let failures = 0;
    for (const data of damaged(writeManual(kind, sample))) {
      try {
        const record = await readManual(kind, data);
        expect(record.moveTree.nodes[record.moveTree.rootId]).toBeDefined();
      } catch (error) {
        expect(error).toBeInstanceOf(Error);
        expect((error as Error).message.length).toBeGreaterThan(0);
        failures++;
      }
    }
    expect(failures).toBeGreaterThan(0);
  });
});
