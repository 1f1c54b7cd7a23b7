// The public xiangqi cloud database: plain-text answers, NUL characters removed.
import axios, { type AxiosAdapter } from 'axios';

const TIMEOUT_MS = 5000;

type Query = Record<string, string | number>;

export function createChessDb(base: string, adapter?: AxiosAdapter) {
  const http = axios.create({ baseURL: base, adapter, timeout: TIMEOUT_MS, responseType: 'text' });
  const text = (data: unknown) => String(data ?? '').replace(/\0/g, '');
  const query = async (params: Query) => text((await http.get('/chessdb.php', { params })).data);
  const common = (board: string, ban: string) => ({ board, ban, egtbmetric: 'dtm', learn: 1 });
  return {
    queryAll: (board: string, ban = '') => query({ action: 'queryall', ...common(board, ban), showall: 1 }),
    queryBest: (board: string, ban = '') => query({ action: 'querybest', ...common(board, ban) }),
    queryScore: (board: string, ban = '') => query({ action: 'queryscore', ...common(board, ban) }),
    queryPv: (board: string, ban = '') => query({ action: 'querypv', ...common(board, ban) }),
    queryRule: (board: string, movelist: string, reptimes: number) =>
      query({ action: 'queryrule', board, movelist, reptimes }),
    async languageModel(board: string) {
      const params = { lang: 0, action: 'ccllm', board, egtbmetric: 'dtm' };
      return text((await http.post('/llm.php', null, { params })).data);
    },
  };
}
