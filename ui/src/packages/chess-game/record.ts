// A game as the record document that the game-record commands store, and back.
import { uuid } from '../chess-shared';
import { Game, type GameOptions } from './game';
import type { MoveTreeDocument } from './tree';

export interface RecordDocument {
  manualId: string;
  name: string;
  fen: string;
  moveTree: MoveTreeDocument;
  metadata: Record<string, string>;
}

export function recordFromGame(game: Game, fields: Partial<Omit<RecordDocument, 'fen' | 'moveTree'>> = {}): RecordDocument {
  const metadata = fields.metadata ?? {};
  return {
    manualId: fields.manualId ?? uuid(),
    name: fields.name ?? metadata.Title ?? '未命名棋谱',
    fen: game.initialFen,
    moveTree: game.toDocument(),
    metadata,
  };
}

export function gameFromRecord(record: RecordDocument, options: GameOptions = {}): Game {
  return Game.fromDocument(record.moveTree, options);
}
