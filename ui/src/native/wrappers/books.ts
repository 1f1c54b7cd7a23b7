import { call } from './call';

export interface LibraryEntry {
  path: string;
  [member: string]: unknown;
}

// One move of a book for a position, in the interface's names.
export interface BookMove {
  move: string;
  score: number;
  countWin: number;
  countDraw: number;
  countLost: number;
  enable: boolean;
  remark: string;
}

interface BookRow {
  moveCode: string;
  score: number;
  countWin: number;
  countDraw: number;
  countLost: number;
  valid: boolean;
  memo: string;
}

export function bookMove(row: BookRow): BookMove {
  return {
    move: row.moveCode,
    score: row.score,
    countWin: row.countWin,
    countDraw: row.countDraw,
    countLost: row.countLost,
    enable: row.valid,
    remark: row.memo,
  };
}

export const bookCommands = {
  list: () => call<LibraryEntry[]>('book_list'),
  saveBatch: (libraries: LibraryEntry[]) => call<LibraryEntry[]>('book_save_batch', { libraries }),
  clearCache: () => call<boolean>('book_clear_cache'),
  warmup: (filePath: string) => call<{ ms: number; entries: number }>('book_warmup', { filePath }),
  // `position` is the 64-bit position key as decimal text.
  async queryPosition(filePath: string, position: string, options: Record<string, unknown> = {}) {
    const answer = await call<{ success: boolean; data: BookRow[] }>('book_query_position', {
      params: { filePath, position, options },
    });
    return (answer?.data ?? []).map(bookMove);
  },
  query: (params: Record<string, unknown>) => call<unknown>('book_query', { params }),
  getStats: (params: Record<string, unknown>) => call<unknown>('book_get_stats', { params }),
  getConfig: () => call<Record<string, unknown>>('book_get_config'),
  setConfig: (config: Record<string, unknown>) => call<boolean>('book_set_config', { config }),
};
