// CHE records: a move count byte and ten bytes per move naming the moving piece by its number,
// always from the standard start.
import type { RecordDocument } from '../chess-game';
import { readFen, squareIndex, squareName, XIANGQI_START_FEN } from '../chess-shared';
import { byteAt, requireBytes, slice } from './bytes';
import { squareFromTop, topXY, validXY } from './coords';
import { lineToWrite, recordFromLine, type LineMove } from './manual';
import { refuseSetUp } from './refuse';

const MAX_MOVES = 255;
const KIND_BASE: Record<string, number> = { K: 0, A: 1, B: 3, N: 5, R: 7, C: 9, P: 11 };

// The piece numbers on the cells of the standard start: each kind numbered in board order.
function startNumbers(): (number | undefined)[] {
  const board = readFen(XIANGQI_START_FEN).board;
  const used: Record<string, number> = {};
  return board.map((piece) => {
    if (!piece) return undefined;
    const n = used[piece] ?? 0;
    used[piece] = n + 1;
    return (piece === piece.toUpperCase() ? 16 : 0) + KIND_BASE[piece.toUpperCase()] + n;
  });
}

export function readChe(data: Uint8Array): RecordDocument {
  const bytes = requireBytes(data);
  const count = byteAt(bytes, 1);
  const moves: LineMove[] = [];
  for (let i = 0; i < count; i++) {
    const [, , , fromY, fromX, toY, toX] = slice(bytes, 2 + i * 10, 10);
    if (!validXY(fromX, fromY) || !validXY(toX, toY)) throw new Error(`CHE 着法 ${i + 1} 的格子无效`);
    moves.push({ move: squareFromTop(fromX, fromY) + squareFromTop(toX, toY), comment: '' });
  }
  const metadata = { Round: String(Math.floor(count / 2)), MoveCount: String(count) };
  return recordFromLine({ fen: XIANGQI_START_FEN, moves, metadata });
}

export function writeChe(record: RecordDocument): Uint8Array {
  const line = lineToWrite(record);
  refuseSetUp(line);
  if (line.moves.length > MAX_MOVES) throw new Error('CHE 格式总步数为单字节，最多支持 255 步');
  const numbers = startNumbers();
  const out = [0, line.moves.length];
  line.moves.forEach(({ move }, i) => {
    const from = squareIndex(move.slice(0, 2));
    const to = squareIndex(move.slice(2, 4));
    const piece = numbers[from];
    if (piece === undefined) throw new Error(`着法 ${move} 起点无棋子`);
    numbers[to] = piece;
    numbers[from] = undefined;
    const [fromX, fromY] = topXY(squareName(from));
    const [toX, toY] = topXY(squareName(to));
    out.push(piece, 0, piece >= 16 ? 1 : 0, fromY, fromX, toY, toX, 0, i + 1, 0);
  });
  return Uint8Array.from(out);
}
