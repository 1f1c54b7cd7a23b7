// Piece letters: upper case red, lower case black; "X" and "x" are the hidden pieces of each side.
export type Side = 'w' | 'b';
export type Kind = 'K' | 'A' | 'B' | 'N' | 'R' | 'C' | 'P';

export const HIDDEN_RED = 'X';
export const HIDDEN_BLACK = 'x';
export const KINDS: readonly Kind[] = ['K', 'A', 'B', 'N', 'R', 'C', 'P'];
const LETTERS = new Set(['K', 'A', 'B', 'N', 'R', 'C', 'P', 'k', 'a', 'b', 'n', 'r', 'c', 'p', 'X', 'x']);

export const isPieceLetter = (letter: string) => LETTERS.has(letter);
export const isHidden = (letter: string) => letter === HIDDEN_RED || letter === HIDDEN_BLACK;
export const sideOf = (letter: string): Side => (letter === letter.toUpperCase() ? 'w' : 'b');
export const kindOf = (letter: string) => letter.toUpperCase() as Kind | 'X';
export const opponent = (side: Side): Side => (side === 'w' ? 'b' : 'w');
export const letterFor = (kind: string, side: Side) => (side === 'w' ? kind.toUpperCase() : kind.toLowerCase());
