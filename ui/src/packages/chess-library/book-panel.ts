// The book moves shown beside the board: the active local book first, then the cloud moves it lacks,
// best score first. Cloud answers are kept per position for the session.
import type { BookMove } from './book-move';

export interface PanelBook {
  queryAll(fen: string, options?: Record<string, unknown>): Promise<BookMove[] | null | undefined>;
}

export interface PanelMove extends BookMove {
  source: 'local' | 'cloud';
}

export interface BookPanelSources {
  local: () => PanelBook | null;
  cloud: () => PanelBook | null;
  cloudTimeout: () => number;
  warn: (text: string, error: unknown) => void;
}

// Array.sort is stable, so equal scores keep the books' order.
const byScore = <T extends BookMove>(moves: T[]) => [...moves].sort((a, b) => (b.score ?? 0) - (a.score ?? 0));

export function createBookPanel(sources: BookPanelSources) {
  const cloudMemory = new Map<string, BookMove[]>();

  async function cloudMoves(book: PanelBook, fen: string): Promise<BookMove[]> {
    const key = 'cloud:' + fen;
    const kept = cloudMemory.get(key);
    if (kept) return kept;
    const moves = (await book.queryAll(fen, { timeout: sources.cloudTimeout() })) ?? [];
    cloudMemory.set(key, moves);
    return moves;
  }

  async function movesFor(fen: string, jieqi: boolean): Promise<PanelMove[]> {
    if (jieqi) return [];
    const found: PanelMove[] = [];
    const local = sources.local();
    if (local) {
      try {
        for (const move of (await local.queryAll(fen)) ?? []) found.push({ ...move, source: 'local' });
      } catch (error) {
        sources.warn('本地库查询失败:', error);
      }
    }
    const cloud = sources.cloud();
    if (cloud) {
      try {
        const known = new Set(found.map((m) => m.notation));
        for (const move of await cloudMoves(cloud, fen)) {
          if (!known.has(move.notation)) found.push({ ...move, source: 'cloud' });
        }
      } catch (error) {
        sources.warn('云库查询失败:', error);
      }
    }
    return byScore(found);
  }

  return {
    movesFor,
    clearCloudMemory: () => cloudMemory.clear(),
  };
}

// A click on a shown book move plays it only when the book does not advise against it.
export const isPlayableBookMove = (move: BookMove) => move.enable !== 0 || move.score > -100;
