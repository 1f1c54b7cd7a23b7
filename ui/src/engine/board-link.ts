// The engine's view of a position on the board: its FEN, side to move and legal moves. The game
// rules' forbidden-move answer comes from the game model that shows the position.
import { legalMoves, positionFromFen } from '../packages/chess-game';
import { squareName } from '../packages/chess-shared';
import type { GuardedGame } from './guarded-search';

export type BoardGame = GuardedGame & { sideToMove: 'red' | 'black' };

export function boardGame(fen: string, unchanged: () => boolean, forbiddenMoves: GuardedGame['forbiddenMoves'] = () => null): BoardGame {
  const position = positionFromFen(fen);
  return {
    jieqi: position.variant === 'jieqi',
    fen,
    sideToMove: position.side === 'b' ? 'black' : 'red',
    legalMoves: legalMoves(position).map((m) => squareName(m.from) + squareName(m.to)),
    forbiddenMoves,
    unchanged,
  };
}
