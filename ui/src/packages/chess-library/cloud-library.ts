// The public xiangqi cloud database as a book: every known move of a position with its score.
import axios, { type AxiosAdapter } from 'axios';
import { CHESSDB_BASE } from '../../build-settings';
import { bookMoveOf, type BookMove } from './book-move';

export interface CloudQueryOptions {
  ban?: string;
  showall?: number;
  egtbmetric?: string;
  timeout?: number;
}

const NO_MOVES = ['invalid', 'checkmate', 'nobestmove', 'unknown'];
const DEFAULT_TIMEOUT_MS = 5000;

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

export class CloudLibraryService {
  constructor(
    private readonly base: string = CHESSDB_BASE,
    private readonly adapter?: AxiosAdapter,
  ) {}

  async queryAll(fen: string, options: CloudQueryOptions = {}): Promise<BookMove[]> {
    const { ban = '', showall = 0, egtbmetric = 'dtm', timeout = DEFAULT_TIMEOUT_MS } = options;
    const http = axios.create({ baseURL: this.base, adapter: this.adapter, responseType: 'text' });
    const params = { action: 'queryall', board: fen, ban, showall, egtbmetric, learn: 1 };
    const { data } = await http.get('/chessdb.php', { params, timeout });
    return parseCloudAnswer(String(data ?? '').replace(/\0/g, ''), fen);
  }
}
