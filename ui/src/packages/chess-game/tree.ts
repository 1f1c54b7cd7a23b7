// The move tree of a game: nodes with the record document's members, variations (the first child
// is the main line), and the positions before and after each node kept beside them.
import { uuid } from '../chess-shared';

export interface MoveNode {
  moveNodeId: string;
  // The move text: four ICCS characters, with a Jieqi move's identity letters kept; null at the root.
  notation: string | null;
  children: string[];
  comment: string;
  parentMoveNodeId: string | null;
  moveType: number;
  score: number | null;
  mate: number | null;
  depth: number | null;
  time: number | null;
  rating: string | null;
}

export interface MoveTreeDocument {
  rootId: string;
  initialFen: string;
  nodes: Record<string, MoveNode>;
}

export function newNode(notation: string | null, parent: string | null, id: string = uuid()): MoveNode {
  return {
    moveNodeId: id, notation, children: [], comment: '', parentMoveNodeId: parent,
    moveType: 0, score: null, mate: null, depth: null, time: null, rating: null,
  };
}

// The bare move that engines, books and commitments compare: the first four characters.
export const bareMove = (notation: string) => notation.slice(0, 4);
