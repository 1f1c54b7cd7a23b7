// The board as 90 cells, index = row × 9 + column, row 0 the top rank in red's view (rank 9),
// column 0 file "a"; squares are named file "a".."i" and rank "0".."9".
export const FILES = 'abcdefghi';
export type Board = string[]; // '' for an empty cell, else a piece letter

export const emptyBoard = (): Board => Array<string>(90).fill('');
export const fileOf = (index: number) => index % 9;
export const rankOf = (index: number) => 9 - Math.floor(index / 9);
export const indexAt = (file: number, rank: number) => (9 - rank) * 9 + file;
export const onBoard = (file: number, rank: number) => file >= 0 && file < 9 && rank >= 0 && rank <= 9;
export const squareName = (index: number) => `${FILES[fileOf(index)]}${rankOf(index)}`;

// The index of a square name such as "e0"; fails with the squares given.
export function squareIndex(square: string): number {
  const match = /^([a-i])([0-9])$/.exec(square);
  if (!match) throw new Error(`非法格子格式: ${square}`);
  return indexAt(FILES.indexOf(match[1]), Number(match[2]));
}

// A move as four ICCS characters and up to two identity letters (Jieqi reveals and captures).
export interface IccsMove {
  from: number;
  to: number;
  letters: string;
}

export function parseIccs(text: string): IccsMove {
  if (!/^[a-i][0-9][a-i][0-9][KABNRCPkabnrcp]{0,2}$/.test(text)) throw new Error(`非法 ICCS 着法: ${text}`);
  return { from: squareIndex(text.slice(0, 2)), to: squareIndex(text.slice(2, 4)), letters: text.slice(4) };
}

export const iccsText = (move: IccsMove) => squareName(move.from) + squareName(move.to) + move.letters;
