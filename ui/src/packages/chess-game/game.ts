// A game: the move tree over a start position, the current node, navigation and edits. The
// position after every node is worked out by playing the moves from the start.
import { squareName, uuid, type Pool } from '../chess-shared';
import { positionHash } from './hash';
import { inCheck, legalMoves, type Move } from './moves';
import { playMove, type Random } from './play';
import { copyPosition, positionFromFen, type Position, type Variant } from './position';
import { bareMove, newNode, type MoveNode, type MoveTreeDocument } from './tree';

export interface GameOptions {
  variant?: Variant;
  random?: Random;
}

export type GameStatus =
  | { over: false }
  | { over: true; reason: 'checkmate' | 'stalemate'; winner: 'w' | 'b' | null };

// A side without legal moves loses when in check; in Jieqi it draws otherwise, in xiangqi it loses.
export function gameStatus(position: Position): GameStatus {
  if (legalMoves(position).length) return { over: false };
  const winner = position.side === 'w' ? 'b' : 'w';
  if (inCheck(position.board, position.side, position.variant)) return { over: true, reason: 'checkmate', winner };
  return { over: true, reason: 'stalemate', winner: position.variant === 'jieqi' ? null : winner };
}

export class Game {
  readonly initialFen: string;
  readonly nodes = new Map<string, MoveNode>();
  readonly rootId: string;
  current: string;
  private readonly after = new Map<string, Position>();
  private readonly movesCache = new Map<bigint, Move[]>();
  private readonly random: Random;

  constructor(fen: string, options: GameOptions = {}, rootId: string = uuid()) {
    this.random = options.random ?? Math.random;
    const start = positionFromFen(fen, options.variant);
    this.initialFen = fen;
    this.rootId = this.current = rootId;
    this.nodes.set(rootId, newNode(null, null, rootId));
    this.after.set(rootId, start);
  }

  static fromDocument(tree: MoveTreeDocument, options: GameOptions = {}): Game {
    const game = new Game(tree.initialFen, options, tree.rootId);
    const visit = (id: string) => {
      for (const childId of tree.nodes[id]?.children ?? []) {
        const child = tree.nodes[childId];
        if (!child?.notation) continue;
        game.current = id;
        const node = game.addChild(child.notation, { ...child, children: [] });
        visit(node.moveNodeId);
      }
    };
    visit(tree.rootId);
    game.current = tree.rootId;
    return game;
  }

  get position(): Position {
    return this.after.get(this.current)!;
  }

  positionAfter(id: string): Position {
    return this.after.get(id)!;
  }

  node(id: string = this.current): MoveNode {
    return this.nodes.get(id)!;
  }

  // The legal moves of the current position, kept per position hash.
  legalMoves(): Move[] {
    const key = positionHash(this.position);
    let moves = this.movesCache.get(key);
    if (!moves) this.movesCache.set(key, (moves = legalMoves(this.position)));
    return moves;
  }

  legalMoveTexts(): string[] {
    return this.legalMoves().map((m) => squareName(m.from) + squareName(m.to));
  }

  // Plays a move from the current node: an existing child with the same move is followed.
  play(text: string): MoveNode {
    const existing = this.node().children.map((id) => this.node(id)).find((child) => {
      const notation = child.notation!;
      return notation === text || (text.length === 4 && bareMove(notation) === text);
    });
    if (existing) {
      this.current = existing.moveNodeId;
      return existing;
    }
    const node = this.addChild(text);
    this.current = node.moveNodeId;
    return node;
  }

  private addChild(text: string, kept?: MoveNode): MoveNode {
    const parent = this.node();
    const played = playMove(this.position, text, this.random);
    const node = kept ? { ...kept, notation: played.move, parentMoveNodeId: parent.moveNodeId } : newNode(played.move, parent.moveNodeId);
    this.nodes.set(node.moveNodeId, node);
    parent.children.push(node.moveNodeId);
    this.after.set(node.moveNodeId, played.position);
    return node;
  }

  toStart() {
    this.current = this.rootId;
  }

  back() {
    this.current = this.node().parentMoveNodeId ?? this.current;
  }

  forward() {
    this.current = this.node().children[0] ?? this.current;
  }

  toEnd() {
    while (this.node().children.length) this.forward();
  }

  // To the previous (-1) or next (+1) variation of the current move.
  variation(step: -1 | 1) {
    const parent = this.node().parentMoveNodeId;
    if (!parent) return;
    const siblings = this.node(parent).children;
    const at = siblings.indexOf(this.current) + step;
    if (at >= 0 && at < siblings.length) this.current = siblings[at];
  }

  // The moves from the root to the node.
  line(id: string = this.current): MoveNode[] {
    const line: MoveNode[] = [];
    for (let node = this.node(id); node.parentMoveNodeId; node = this.node(node.parentMoveNodeId)) line.unshift(node);
    return line;
  }

  isMainLine(id: string = this.current): boolean {
    return this.line(id).every((node) => this.node(node.parentMoveNodeId!).children[0] === node.moveNodeId);
  }

  // Makes the line to the node the main line.
  promoteToMainLine(id: string = this.current) {
    for (const node of this.line(id)) {
      const siblings = this.node(node.parentMoveNodeId!).children;
      siblings.splice(siblings.indexOf(node.moveNodeId), 1);
      siblings.unshift(node.moveNodeId);
    }
  }

  // Gives the position after the node another pool, counted as exact, and plays the later moves
  // again on it; when a later move cannot be played then, nothing changes and the error is raised.
  setPool(id: string, pool: Pool) {
    const staged = new Map<string, Position>();
    staged.set(id, { ...copyPosition(this.positionAfter(id)), pool: { ...pool }, poolEstimated: false });
    const replay = (nodeId: string) => {
      for (const childId of this.node(nodeId).children) {
        const child = this.node(childId);
        staged.set(childId, playMove(staged.get(nodeId)!, child.notation!, this.random).position);
        replay(childId);
      }
    };
    replay(id);
    for (const [nodeId, position] of staged) this.after.set(nodeId, position);
  }

  // Removes the node with the moves after it; the current node moves to its parent when inside.
  remove(id: string) {
    const node = this.node(id);
    if (!node.parentMoveNodeId) return;
    const inside = this.line().some((n) => n.moveNodeId === id);
    const drop = (nodeId: string) => {
      for (const child of this.node(nodeId).children) drop(child);
      this.nodes.delete(nodeId);
      this.after.delete(nodeId);
    };
    const siblings = this.node(node.parentMoveNodeId).children;
    siblings.splice(siblings.indexOf(id), 1);
    if (inside) this.current = node.parentMoveNodeId;
    drop(id);
  }

  toDocument(): MoveTreeDocument {
    const nodes: Record<string, MoveNode> = {};
    for (const [id, node] of this.nodes) nodes[id] = structuredClone(node);
    return { rootId: this.rootId, initialFen: this.initialFen, nodes };
  }
}
