// The record a format reads or writes: a start position, the main line with comments and the
// metadata, built into and taken from the game model's record document.
import { Game, recordFromGame, type RecordDocument } from '../chess-game';
import { XIANGQI_START_FEN } from '../chess-shared';
import { classifyOpening } from './opening';

export interface LineMove {
  // ICCS, with a Jieqi move's identity letters.
  move: string;
  comment: string;
}

export interface Line {
  fen: string;
  moves: LineMove[];
  metadata: Record<string, string>;
  // A comment before the first move, kept on the start.
  startComment?: string;
}

export const isStandardStart = (fen: string) => fen.trim().split(/\s+/).slice(0, 2).join(' ') === XIANGQI_START_FEN.split(' ').slice(0, 2).join(' ');

// Plays the line from its start; a move that cannot be played fails with its text.
export function recordFromLine(line: Line): RecordDocument {
  const game = new Game(line.fen);
  game.node().comment = line.startComment ?? '';
  for (const { move, comment } of line.moves) game.play(move).comment = comment;
  game.toStart();
  return recordFromGame(game, { metadata: line.metadata });
}

// The main line of a record document.
export function lineOfRecord(record: RecordDocument): Line {
  const { nodes, rootId, initialFen } = record.moveTree;
  const moves: LineMove[] = [];
  for (let node = nodes[nodes[rootId]?.children[0]]; node; node = nodes[node.children[0]]) {
    moves.push({ move: node.notation!, comment: node.comment ?? '' });
  }
  return { fen: initialFen || record.fen, moves, metadata: { ...record.metadata }, startComment: nodes[rootId]?.comment ?? '' };
}

// The line as it goes into a writer: an empty Ecco filled from the opening of a standard start.
export function lineToWrite(record: RecordDocument): Line {
  const line = lineOfRecord(record);
  if (!line.metadata.Ecco && isStandardStart(line.fen)) {
    line.metadata.Ecco = classifyOpening(line.moves.map((m) => m.move.slice(0, 4)).join('')).Ecco;
  }
  return line;
}

// The positions before each move of the line, worked out by playing it.
export function positionsOf(line: Line) {
  const game = new Game(line.fen);
  const boards = [];
  for (const { move } of line.moves) {
    boards.push(game.position);
    game.play(move);
  }
  return boards;
}
