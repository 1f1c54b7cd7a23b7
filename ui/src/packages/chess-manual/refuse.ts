// Formats that hold neither hidden pieces nor reveals (nor, some, a start position) refuse a record
// they would turn into another game, instead of writing it and reporting success.
import { readFen } from '../chess-shared';
import { isStandardStart, type Line } from './manual';

export const UNSUPPORTED = '不支持的棋谱格式';

export const isJieqiLine = (line: Line) => {
  const fen = readFen(line.fen);
  return fen.board.some((p) => p === 'X' || p === 'x') || Object.keys(fen.pool).length > 0 || line.moves.some((m) => m.move.length > 4);
};

export function refuseJieqi(line: Line) {
  if (isJieqiLine(line)) throw new Error(UNSUPPORTED);
}

export function refuseSetUp(line: Line) {
  refuseJieqi(line);
  if (!isStandardStart(line.fen)) throw new Error(UNSUPPORTED);
}
