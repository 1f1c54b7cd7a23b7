// The public xiangqi cloud database as a book: every known move of a position with its score.
import axios, { type AxiosAdapter } from 'axios';
import { CHESSDB_BASE } from '../build-settings';
import { parseCloudAnswer, type BookMove } from '../packages/chess-library';

export interface CloudQueryOptions {
  ban?: string;
  showall?: number;
  egtbmetric?: string;
  timeout?: number;
}

const DEFAULT_TIMEOUT_MS = 5000;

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
