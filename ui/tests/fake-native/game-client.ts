// The fake game client: a board scene in a window. Clicks land on the scene's points through its
// board rectangle, as a real client's do: a click on one of the user's pieces picks it up, the
// next click elsewhere plays it there. After the user's move the opponent answers with the next
// scripted reply once the window has been captured `replyAfterCaptures` times.

export interface Point {
  x: number;
  y: number;
}

// The board's grid in the window's client coordinates, as recognition reports it.
export interface SceneBoard {
  left: number;
  top: number;
  gridWidth: number;
  gridHeight: number;
}

export interface GameClientScript {
  hwnd: number;
  title: string;
  className: string;
  // Placement in red's view, then the side to move ("w" when absent).
  fen: string;
  // The user's side, at the bottom of the client's board: black sees the board turned round.
  userSide: 'w' | 'b';
  board: SceneBoard;
  frame: { width: number; height: number; clientOffsetX: number; clientOffsetY: number };
  // The opponent's moves in ICCS ("h7e7"), one after each move of the user.
  replies: string[];
  replyAfterCaptures: number;
  // What hidden pieces turn into when they move, in order; the case follows the piece's side.
  reveals: string[];
  // No board in the picture: recognition finds none.
  noBoard: boolean;
  // Detail bytes move by up to this much from capture to capture.
  detailNoise: number;
}

export interface ClickRecord extends Point {
  // The board point clicked (row × 9 + column in red's view), null off the board.
  cell: number | null;
}

const FILES = 'abcdefghi';
const HIT = 0.4;

export function defaultGameClient(): GameClientScript {
  return {
    hwnd: 100,
    title: '天天象棋',
    className: 'GameClient',
    fen: 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w',
    userSide: 'w',
    board: { left: 60, top: 80, gridWidth: 60, gridHeight: 60 },
    frame: { width: 800, height: 720, clientOffsetX: 0, clientOffsetY: 0 },
    replies: [],
    replyAfterCaptures: 2,
    reveals: [],
    noBoard: false,
    detailNoise: 3,
  };
}

function readPlacement(placement: string): string[] {
  const cells: string[] = [];
  for (const row of placement.split('/')) {
    for (const ch of row) {
      if (/[1-9]/.test(ch)) cells.push(...Array(Number(ch)).fill(''));
      else cells.push(ch);
    }
  }
  if (cells.length !== 90) throw new Error(`场景局面无效: ${placement}`);
  return cells;
}

function writePlacement(cells: string[]): string {
  const rows: string[] = [];
  for (let r = 0; r < 10; r++) {
    let row = '';
    let gap = 0;
    for (const piece of cells.slice(r * 9, r * 9 + 9)) {
      if (!piece) gap++;
      else {
        row += (gap || '') + piece;
        gap = 0;
      }
    }
    rows.push(row + (gap || ''));
  }
  return rows.join('/');
}

export function squareCell(square: string): number {
  const col = FILES.indexOf(square[0]);
  const rank = Number(square[1]);
  if (col < 0 || !(rank >= 0 && rank <= 9) || square.length !== 2) throw new Error(`场景着法无效: ${square}`);
  return (9 - rank) * 9 + col;
}

const sideOf = (piece: string) => (piece === piece.toUpperCase() ? 'w' : 'b');

export type Scene = ReturnType<typeof createScene>;

export function createScene(script: GameClientScript) {
  const [placement, turn] = script.fen.trim().split(/\s+/);
  const reveals = [...script.reveals];
  const replies = [...script.replies];
  const state = {
    cells: readPlacement(placement),
    turn: (turn === 'b' ? 'b' : 'w') as 'w' | 'b',
    picked: null as number | null,
    replyIn: -1,
  };
  const scene = {
    script,
    clicks: [] as ClickRecord[],
    // Every move the scene has shown, the user's and the replies, in ICCS.
    moves: [] as string[],
    captures: 0,

    fen: () => `${writePlacement(state.cells)} ${state.turn}`,
    // The letters of the 90 points as the window shows them.
    screen: () => (script.userSide === 'b' ? [...state.cells].reverse() : [...state.cells]),

    setFen(fen: string) {
      const [cells, side] = fen.trim().split(/\s+/);
      state.cells = readPlacement(cells);
      state.turn = side === 'b' ? 'b' : 'w';
      state.picked = null;
    },

    // Plays a move on the scene whatever the rules say; a hidden piece shows what it is.
    play(move: string) {
      const from = squareCell(move.slice(0, 2));
      const to = squareCell(move.slice(2, 4));
      let piece = state.cells[from];
      if (!piece) throw new Error(`场景着法无子可走: ${move}`);
      if (piece === 'X' || piece === 'x') {
        const shown = reveals.shift();
        if (shown) piece = piece === 'X' ? shown.toUpperCase() : shown.toLowerCase();
      }
      state.cells[to] = piece;
      state.cells[from] = '';
      state.turn = sideOf(piece) === 'w' ? 'b' : 'w';
      state.picked = null;
      scene.moves.push(move.slice(0, 4));
    },

    // The board point under a client point, or null.
    cellAt({ x, y }: Point): number | null {
      const { left, top, gridWidth, gridHeight } = script.board;
      const col = (x - left) / gridWidth;
      const row = (y - top) / gridHeight;
      const c = Math.round(col);
      const r = Math.round(row);
      if (c < 0 || c > 8 || r < 0 || r > 9 || Math.abs(col - c) > HIT || Math.abs(row - r) > HIT) return null;
      return script.userSide === 'b' ? (9 - r) * 9 + (8 - c) : r * 9 + c;
    },

    click(point: Point) {
      const cell = scene.cellAt(point);
      scene.clicks.push({ x: point.x, y: point.y, cell });
      if (cell === null || state.turn !== script.userSide) return;
      const piece = state.cells[cell];
      if (piece && sideOf(piece) === script.userSide) {
        state.picked = cell;
        return;
      }
      if (state.picked === null) return;
      scene.play(squareOf(state.picked) + squareOf(cell));
      if (replies.length) state.replyIn = script.replyAfterCaptures;
    },

    // A capture of the window: the opponent's reply comes when its time is up.
    captured() {
      scene.captures++;
      if (state.replyIn < 0) return;
      if (state.replyIn-- > 0) return;
      const reply = replies.shift();
      if (reply) scene.play(reply);
    },
  };
  return scene;
}

function squareOf(cell: number): string {
  return FILES[cell % 9] + String(9 - Math.floor(cell / 9));
}
