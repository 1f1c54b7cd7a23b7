// Records for the format tests, played through the game model.
import { Game, recordFromGame, type RecordDocument } from '../chess-game';
import { lineOfRecord } from './manual';

export function record(fen: string, moves: string[], metadata: Record<string, string> = {}, comments: Record<number, string> = {}): RecordDocument {
  const game = new Game(fen);
  moves.forEach((move, i) => (game.play(move).comment = comments[i] ?? ''));
  return recordFromGame(game, { metadata });
}

export const movesOf = (doc: RecordDocument) => lineOfRecord(doc).moves.map((m) => m.move);
export const commentsOf = (doc: RecordDocument) => lineOfRecord(doc).moves.map((m) => m.comment);
