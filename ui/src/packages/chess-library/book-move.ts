// A move that a book gives for a position, local or cloud, in one shape.
export interface BookMove {
  move: string;
  notation: string;
  score: number;
  countWin: number;
  countDraw: number;
  countLost: number;
  enable: number;
  remark: string;
  sortNum: number;
  fen: string;
  mirrored?: boolean;
  [member: string]: unknown;
}

const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function bookMoveOf(fields: Record<string, unknown>, notation: string, index: number, fen: string): BookMove {
  return {
    ...fields,
    move: fields.move == null ? 'nobestmove' : String(fields.move),
    notation,
    score: count(fields.score),
    countWin: count(fields.countWin),
    countDraw: count(fields.countDraw),
    countLost: count(fields.countLost),
    enable: fields.enable === 0 || fields.enable === false ? 0 : 1,
    remark: typeof fields.remark === 'string' ? fields.remark : '',
    sortNum: index + 1,
    fen,
  };
}
