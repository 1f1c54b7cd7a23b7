// The game records of the product's web service: pages of them by creation time, a name search,
// and a listed record turned into a game record for the board.
import axios, { type AxiosAdapter } from 'axios';
import { SERVICE_BASE } from '../build-settings';
import { Game, positionFromFen, recordFromGame, type RecordDocument } from '../packages/chess-game';
import { normaliseFen } from '../packages/chess-shared';

export type CloudRecord = Record<string, unknown>;

export interface CloudRecordPage {
  list: CloudRecord[];
  total: number;
}

export interface CloudRecordQuery {
  page: number;
  search?: string;
  order?: 'createdAt:desc' | 'createdAt:asc';
}

const RECORD_FIELDS = ['manualName', 'sectionName', 'fen', 'moves', 'metadata', 'createdAt'];
export const CLOUD_PAGE_SIZE = 24;

export class CloudRecordsService {
  constructor(
    private readonly base: string = SERVICE_BASE,
    private readonly adapter?: AxiosAdapter,
  ) {}

  async page({ page, search, order = 'createdAt:desc' }: CloudRecordQuery): Promise<CloudRecordPage> {
    const params: Record<string, string | number> = {
      'pagination[page]': page,
      'pagination[pageSize]': CLOUD_PAGE_SIZE,
      sort: order,
    };
    if (search) params['filters[manualName][$containsi]'] = search;
    RECORD_FIELDS.forEach((field, i) => (params[`fields[${i}]`] = field));
    const http = axios.create({ baseURL: this.base, adapter: this.adapter });
    const response = await http.get('/api/chess-manuals', { params, validateStatus: () => true });
    if (response.status < 200 || response.status >= 300) throw new Error(`云棋谱服务响应异常(${response.status})`);
    return { list: response.data?.data ?? [], total: response.data?.meta?.pagination?.total ?? 0 };
  }
}

// The record's descriptive data as text values; the service may send it as an object or as JSON text.
function metadataOf(value: unknown): Record<string, string> {
  let data = value;
  if (typeof data === 'string') {
    try {
      data = JSON.parse(data);
    } catch {
      return {};
    }
  }
  if (!data || typeof data !== 'object' || Array.isArray(data)) return {};
  const entries = Object.entries(data).filter(([, v]) => typeof v === 'string' || typeof v === 'number');
  return Object.fromEntries(entries.map(([k, v]) => [k, String(v)]));
}

export const cloudRecordResult = (row: CloudRecord) => metadataOf(row.metadata).Result;

// The listed record as a game: its start repaired, its moves text cut into four-character moves.
export function cloudRecordToDocument(row: CloudRecord): RecordDocument {
  try {
    const fen = String(row.fen ?? '').trim();
    if (!fen) throw new Error('no start position');
    const start = normaliseFen(fen).join(' ');
    const game = new Game(start, { variant: positionFromFen(start).variant });
    const moves = String(row.moves ?? '').replace(/\s+/g, '');
    if (moves.length % 4) throw new Error('moves text cut short');
    for (let at = 0; at < moves.length; at += 4) game.play(moves.slice(at, at + 4));
    game.toStart();
    const name = String(row.manualName ?? '').trim() || '未命名棋谱';
    return recordFromGame(game, { name, metadata: { ...metadataOf(row.metadata), Title: name } });
  } catch {
    throw new Error('该棋谱数据无法解析');
  }
}
