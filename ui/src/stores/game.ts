// The game the view shows: the game model, the board's selection and orientation, the arrows the
// engine front asks for, and the moves made by clicking. Every change bumps `revision`, which the
// views read, because the game model itself is not reactive.
import { defineStore } from 'pinia';
import { computed, markRaw, ref, shallowRef } from 'vue';
import {
  Game, GameTable, correctPool, gameStatus, inCheck, positionFen, positionFromFen, ruleFor, warningText,
  type GameEnd, type RuleResult,
} from '../packages/chess-game';
import { JIEQI_START_FEN, isHidden, opponent, parseIccs, sideTotal, squareName, writeFen, type Side } from '../packages/chess-shared';
import type { Arrow } from '../packages/chess-ui';
import { playSound } from '../sound';

export interface MoveOutcome {
  ok: boolean;
  message?: string;
}

const SIDE_NAMES = { w: '红方', b: '黑方' } as const;

// Why a position cannot be played from, or null: a bad FEN, the side not to move in check, or a
// side's hidden pieces not matching its pool.
export function positionProblem(fen: string): string | null {
  let position;
  try {
    position = positionFromFen(fen, 'jieqi');
  } catch (error) {
    return (error as Error).message;
  }
  const waiting = opponent(position.side);
  if (inCheck(position.board, waiting, 'jieqi')) return `${SIDE_NAMES[waiting]}正被将军，轮到${SIDE_NAMES[position.side]}走棋的局面不成立`;
  for (const side of ['w', 'b'] as const) {
    const hidden = position.board.filter((p) => p === (side === 'w' ? 'X' : 'x')).length;
    const pooled = sideTotal(position.pool, side);
    if (hidden !== pooled) return `${SIDE_NAMES[side]}暗子 ${hidden} 个，暗子池却有 ${pooled} 个`;
  }
  return null;
}

const newGame = (fen: string) => markRaw(new Game(fen, { variant: 'jieqi' }));

export const useGameStore = defineStore('game', () => {
  const game = shallowRef(newGame(JIEQI_START_FEN));
  const revision = ref(0);
  const flipped = ref(false);
  const selected = ref<number | null>(null);
  const arrows = ref<Arrow[]>([]);
  const message = ref('');

  const changed = () => {
    revision.value++;
    selected.value = null;
  };
  const position = computed(() => (revision.value, game.value.position));
  const fen = computed(() => positionFen(position.value));
  const lastMove = computed(() => {
    void revision.value;
    const notation = game.value.node().notation;
    return notation ? parseIccs(notation) : null;
  });
  const status = computed(() => (revision.value, gameStatus(game.value.position)));
  // The rules the board's moves are played under; the Jieqi variant has its own.
  const table = new GameTable(ruleFor('jieqi', ''));
  table.start(game.value);
  const ended = shallowRef<GameEnd | null>(null);
  let endedAt = '';

  // A new game from the position; an unplayable one is refused with its reason.
  function start(fen: string = JIEQI_START_FEN) {
    const problem = positionProblem(fen);
    if (problem) throw new Error(problem);
    game.value = newGame(fen);
    table.start(game.value);
    ended.value = null;
    arrows.value = [];
    message.value = '';
    changed();
  }

  // Squares the piece on `from` may go to, with whether the move takes a piece.
  function targetsOf(from: number) {
    return game.value
      .legalMoves()
      .filter((m) => m.from === from)
      .map((m) => ({ square: m.to, capture: !!game.value.position.board[m.to] }));
  }

  function soundAfter(captured: string) {
    const after = game.value.position;
    const state = gameStatus(after);
    if (state.over && state.reason === 'checkmate') playSound('checkmate');
    else if (inCheck(after.board, after.side, after.variant)) playSound('check');
    else playSound(captured ? 'capture' : 'move');
  }

  // Plays a move given as ICCS text; an invalid one changes nothing and says why.
  // Plays a move given as ICCS text under the game's rules; a refused one changes nothing and
  // says why. A repetition warning is said, a game end recorded.
  function makeMove(text: string): MoveOutcome {
    const square = /^[a-i][0-9][a-i][0-9]/.test(text) ? parseIccs(text.slice(0, 4)).to : -1;
    const target = game.value.position.board[square] ?? '';
    let result: RuleResult;
    try {
      result = table.move(text).result;
    } catch (error) {
      return { ok: false, message: (error as Error).message };
    }
    ended.value = table.ended;
    endedAt = game.value.current;
    changed();
    soundAfter(target);
    return { ok: true, message: result.warning ? warningText(result.warning.type, result.warning.color) : undefined };
  }

  // A click on a square: selects a piece of the side to move, or moves the selected piece there.
  function clickSquare(square: number): MoveOutcome {
    const board = game.value.position.board;
    const piece = board[square];
    const own = (p: string) => !!p && (p === p.toUpperCase()) === (game.value.position.side === 'w');
    if (selected.value !== null && selected.value !== square && !own(piece)) {
      const from = selected.value;
      const outcome = makeMove(squareName(from) + squareName(square));
      if (!outcome.ok) {
        selected.value = null;
        message.value = outcome.message!;
      } else message.value = outcome.message ?? '';
      return outcome;
    }
    selected.value = own(piece) && selected.value !== square ? square : null;
    if (selected.value !== null) playSound('select');
    return { ok: true };
  }

  // Going to another move takes the game up again from there, also after it ended.
  const navigate = (step: (g: Game) => void) => {
    step(game.value);
    if (ended.value && game.value.current !== endedAt) {
      table.start(game.value);
      ended.value = null;
    }
    changed();
  };

  // The pool of the current position changed by one kind's step; the later moves are played again
  // on it, and a correction that a later move cannot follow is refused.
  function adjustPool(letter: string, step: number): MoveOutcome {
    const pool = correctPool(game.value.position.pool, letter, step);
    try {
      game.value.setPool(game.value.current, pool);
    } catch (error) {
      return { ok: false, message: `暗子池修正失败：${(error as Error).message}` };
    }
    changed();
    return { ok: true };
  }

  // The shown position with the other side to move, as a new game; refused when the side that
  // would not move then stands in check.
  function swapSide(): MoveOutcome {
    const now = game.value.position;
    const side: Side = opponent(now.side);
    try {
      start(writeFen({ ...now, side }));
    } catch (error) {
      return { ok: false, message: (error as Error).message };
    }
    return { ok: true };
  }

  // A stored or opened record's game in place of the current one, shown at its start.
  function load(next: Game) {
    next.toStart();
    game.value = markRaw(next);
    arrows.value = [];
    message.value = '';
    changed();
  }

  // A game followed elsewhere (the board bridge's), shown as it stands.
  function show(next: Game) {
    if (game.value !== next) {
      game.value = markRaw(next);
      arrows.value = [];
      message.value = '';
    }
    changed();
  }

  function setArrows(next: Arrow[]) {
    arrows.value = next;
  }

  return {
    game, revision, flipped, selected, arrows, message, position, fen, lastMove, status, ended,
    start, load, show, targetsOf, makeMove, clickSquare, navigate, adjustPool, swapSide, setArrows,
    hasHidden: computed(() => position.value.board.some(isHidden)),
  };
});
