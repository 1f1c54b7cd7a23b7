// The answers of the public xiangqi cloud database read as book moves.
import { bookMoveOf, type BookMove } from './book-move';

const NO_MOVES = ['invalid', 'checkmate', 'nobestmove', 'unknown'];

function entryFields(entry: string): Record<string, unknown> {
  const fields: Record<string, unknown> = {};
  for (const pair of entry.split(',')) {
    const at = pair.indexOf(':');
    if (at < 0) continue;
    const text = pair.slice(at + 1).trim();
    fields[pair.slice(0, at).trim()] = text !== '' && Number.isFinite(Number(text)) ? Number(text) : text;
  }
  if (String(fields.score ?? '').includes('?')) fields.enable = 0;
  return fields;
}

export function parseCloudAnswer(answer: string, fen: string): BookMove[] {
  if (NO_MOVES.some((word) => answer.includes(word))) return [];
  return answer
    .split('|')
    .filter((entry) => entry.trim())
    .map((entry, i) => {
      const fields = entryFields(entry);
      return bookMoveOf(fields, String(fields.move ?? ''), i, fen);
    });
}
