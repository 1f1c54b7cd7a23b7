// Square geometry, all precomputed: rays, steps of each kind and three-word bitboard masks.
// Square 0 is a9 (top left as red sees it), square 89 is i0; red sits on rows 7 to 9.
export const SQUARES = 90;
export const row = (sq: number) => (sq / 9) | 0;
export const col = (sq: number) => sq % 9;
const at = (r: number, c: number) => (r >= 0 && r < 10 && c >= 0 && c < 9 ? r * 9 + c : -1);

export const squareName = (sq: number) => 'abcdefghi'[col(sq)] + String(9 - row(sq));
export function parseSquare(text: string): number {
  const c = text.charCodeAt(0) - 97;
  const r = 9 - (text.charCodeAt(1) - 48);
  return text.length === 2 && c >= 0 && c < 9 && r >= 0 && r < 10 ? r * 9 + c : -1;
}
export const moveFrom = (move: number) => move >> 7;
export const moveTo = (move: number) => move & 127;
export const makeMove = (from: number, to: number) => from * 128 + to;
export const moveText = (move: number) => squareName(moveFrom(move)) + squareName(moveTo(move));
export function parseMove(text: string): number {
  const from = parseSquare(text.slice(0, 2));
  const to = parseSquare(text.slice(2, 4));
  return text.length === 4 && from >= 0 && to >= 0 ? makeMove(from, to) : -1;
}

const ORTHO = [
  [-1, 0],
  [1, 0],
  [0, -1],
  [0, 1],
];
const DIAG = [
  [-1, -1],
  [-1, 1],
  [1, -1],
  [1, 1],
];
const inPalace = (side: number, r: number, c: number) => c >= 3 && c <= 5 && (side === 0 ? r >= 7 : r <= 2);
const ownHalf = (side: number, r: number) => (side === 0 ? r >= 5 : r <= 4);
export const crossed = (side: number, sq: number) => (side === 0 ? row(sq) <= 4 : row(sq) >= 5);

function build<T>(f: (sq: number) => T): T[] {
  return Array.from({ length: SQUARES }, (_, sq) => f(sq));
}

/** RAYS[sq][d]: the squares outward from sq in direction d (up, down, left, right). */
export const RAYS: number[][][] = build((sq) =>
  ORTHO.map(([dr, dc]) => {
    const out: number[] = [];
    for (let r = row(sq) + dr, c = col(sq) + dc; at(r, c) >= 0; r += dr, c += dc) out.push(at(r, c));
    return out;
  }),
);

/** Knight steps as pairs [to, leg]: the leg square must be empty. */
export const KNIGHT_STEPS: number[][] = build((sq) => {
  const out: number[] = [];
  for (const [dr, dc] of ORTHO) {
    const leg = at(row(sq) + dr, col(sq) + dc);
    if (leg < 0) continue;
    for (const side of [-1, 1]) {
      const to = dr === 0 ? at(row(sq) + side, col(sq) + 2 * dc) : at(row(sq) + 2 * dr, col(sq) + side);
      if (to >= 0) out.push(to, leg);
    }
  }
  return out;
});

/** Pairs [knight square, leg] from which a knight reaches sq. */
export const KNIGHT_ATTACKERS: number[][] = build(() => [] as number[]);
KNIGHT_STEPS.forEach((steps, from) => {
  for (let i = 0; i < steps.length; i += 2) KNIGHT_ATTACKERS[steps[i]].push(from, steps[i + 1]);
});

/** Bishop steps per side as pairs [to, eye], kept on the own half. */
export const BISHOP_STEPS: number[][][] = [0, 1].map((side) =>
  build((sq) => {
    const out: number[] = [];
    for (const [dr, dc] of DIAG) {
      const to = at(row(sq) + 2 * dr, col(sq) + 2 * dc);
      if (to >= 0 && ownHalf(side, row(to))) out.push(to, at(row(sq) + dr, col(sq) + dc));
    }
    return out;
  }),
);

const palaceSteps = (dirs: number[][]) =>
  [0, 1].map((side) =>
    build((sq) =>
      dirs
        .map(([dr, dc]) => [row(sq) + dr, col(sq) + dc])
        .filter(([r, c]) => at(r, c) >= 0 && inPalace(side, r, c))
        .map(([r, c]) => at(r, c)),
    ),
  );
export const ADVISOR_STEPS = palaceSteps(DIAG);
export const KING_STEPS = palaceSteps(ORTHO);

/** Pawn steps per side: forward, and sideways once across the river. */
export const PAWN_STEPS: number[][][] = [0, 1].map((side) =>
  build((sq) => {
    const out = [at(row(sq) + (side === 0 ? -1 : 1), col(sq))];
    if (crossed(side, sq)) out.push(at(row(sq), col(sq) - 1), at(row(sq), col(sq) + 1));
    return out.filter((s) => s >= 0);
  }),
);

// Bitboards: three 32-bit words per set of squares; square s is bit s % 32 of word s >> 5.
export const bit = (words: Uint32Array, offset: number, sq: number) => (words[offset + (sq >> 5)] >>> (sq & 31)) & 1;
const setBit = (words: Uint32Array, offset: number, sq: number) => {
  words[offset + (sq >> 5)] |= 1 << (sq & 31);
};
function masks(lists: number[][], stride = 1): Uint32Array {
  const out = new Uint32Array(SQUARES * 3);
  lists.forEach((list, sq) => {
    for (let i = 0; i < list.length; i += stride) setBit(out, sq * 3, list[i]);
  });
  return out;
}
export const RAY_MASKS = masks(RAYS.map((rays) => rays.flat()));
export const KNIGHT_MASKS = masks(KNIGHT_STEPS, 2);
export const BISHOP_MASKS = [0, 1].map((side) => masks(BISHOP_STEPS[side], 2));

/** BETWEEN[(a * 90 + b) * 3 ..]: the squares strictly between a and b on a rank or file. */
export const BETWEEN = new Uint32Array(SQUARES * SQUARES * 3);
for (let a = 0; a < SQUARES; a++) {
  for (const ray of RAYS[a]) {
    for (let i = 0; i < ray.length; i++) {
      for (let j = 0; j < i; j++) setBit(BETWEEN, (a * SQUARES + ray[i]) * 3, ray[j]);
    }
  }
}
export function popcount(x: number): number {
  x -= (x >>> 1) & 0x55555555;
  x = (x & 0x33333333) + ((x >>> 2) & 0x33333333);
  return (((x + (x >>> 4)) & 0x0f0f0f0f) * 0x01010101) >>> 24;
}
