// The rows of the move list: the line through the current move, continued along the main line,
// each move in Chinese notation with the number of other moves at its place and its rating.
import type { Game } from '../../packages/chess-game';
import { toChinese } from '../../packages/chess-shared';

export interface MoveRow {
  id: string;
  ply: number;
  text: string;
  alternatives: number;
  current: boolean;
  rating: string | null;
}

export function moveRows(game: Game): MoveRow[] {
  const line = game.line().map((n) => n.moveNodeId);
  for (let id = game.current; game.node(id).children.length; ) {
    id = game.node(id).children[0];
    line.push(id);
  }
  return line.map((id, i) => {
    const node = game.node(id);
    const before = game.positionAfter(node.parentMoveNodeId!);
    let text: string;
    try {
      text = toChinese(before.board, node.notation!);
    } catch {
      text = node.notation!;
    }
    return {
      id, ply: i + 1, text,
      alternatives: game.node(node.parentMoveNodeId!).children.length - 1,
      current: id === game.current,
      rating: node.rating ?? null,
    };
  });
}
