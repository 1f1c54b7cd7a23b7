// Our own opening classification of a record from the standard start: the longest listed first
// moves that the record begins with, either as listed or mirrored left to right.
export interface OpeningClass {
  Ecco: string;
  Opening: string;
  Variation: string;
}

const OPENINGS: [string, string, string, string][] = [
  ['c0e2', 'A10', '飞相局', ''],
  ['b0c2', 'A40', '起马局', ''],
  ['h2f2', 'A50', '仕角炮局', ''],
  ['h2d2', 'A60', '过宫炮局', ''],
  ['h2e2', 'B00', '中炮局', ''],
  ['h2e2h9g7', 'C00', '中炮对屏风马', ''],
  ['h2e2h9g7h0g2b9c7', 'C00', '中炮对屏风马', '红进右马'],
  ['h2e2b7e7', 'D50', '中炮对列炮', ''],
  ['h2e2h7e7', 'D00', '顺炮局', ''],
  ['c3c4', 'E00', '仙人指路', ''],
  ['c3c4b7c7', 'E10', '仙人指路对卒底炮', ''],
];

const mirror = (moves: string) => moves.replace(/[a-i]/g, (file) => 'ihgfedcba'['abcdefghi'.indexOf(file)]);

// `moves` is one string of four-character ICCS moves; "A00" when no opening is listed for it.
export function classifyOpening(moves: string): OpeningClass {
  let best: [string, string, string, string] | null = null;
  for (const entry of OPENINGS) {
    const matches = moves.startsWith(entry[0]) || moves.startsWith(mirror(entry[0]));
    if (matches && (!best || entry[0].length > best[0].length)) best = entry;
  }
  return best ? { Ecco: best[1], Opening: best[2], Variation: best[3] } : { Ecco: 'A00', Opening: '', Variation: '' };
}
