// The start position of the variant and every position one ply after it, so a game first seen
// just after its opening move starts from the right FEN.
import { isHidden, JIEQI_START_FEN, letterFor, squareName, XIANGQI_START_FEN, type Board, type Side } from '../chess-shared';
import { boardHash, legalMoves, playMove, positionFen, positionFromFen, positionHash, type Variant } from '../chess-game';

const REVEALS = ['R', 'N', 'B', 'A', 'C', 'P'];

export const startFen = (variant: Variant) => (variant === 'jieqi' ? JIEQI_START_FEN : XIANGQI_START_FEN);

export class StartCache {
  private readonly map = new Map<bigint, string>();
  private readonly startBoard: Board;

  constructor(readonly variant: Variant) {
    const start = positionFromFen(startFen(variant), variant);
    this.startBoard = start.board;
    this.map.set(this.key(start), startFen(variant));
    for (const move of legalMoves(start)) {
      const letters = isHidden(start.board[move.from]) ? REVEALS.map((k) => letterFor(k, start.side)) : [''];
      for (const letter of letters) {
        const next = playMove(start, squareName(move.from) + squareName(move.to) + letter).position;
        this.map.set(this.key(next), positionFen(next));
      }
    }
  }

  // By board in Jieqi (the screen's side field names the user, not the mover), by position otherwise.
  private key(position: { board: Board; side: Side }): bigint {
    return this.variant === 'jieqi' ? boardHash(position.board) : positionHash(position);
  }

  lookup(position: { board: Board; side: Side }): string | undefined {
    return this.map.get(this.key(position));
  }

  isStartBoard(board: Board): boolean {
    return this.startBoard.every((p, i) => p === (board[i] ?? ''));
  }

  get size() {
    return this.map.size;
  }
}
