import { createPinia, setActivePinia } from 'pinia';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { JIEQI_START_FEN, squareIndex } from '../packages/chess-shared';
import { playSound } from '../sound';
import { positionProblem, useGameStore } from './game';

vi.mock('../sound', () => ({ playSound: vi.fn() }));

beforeEach(() => {
  setActivePinia(createPinia());
  vi.mocked(playSound).mockClear();
});

const click = (game: ReturnType<typeof useGameStore>, ...squares: string[]) =>
  squares.map((s) => game.clickSquare(squareIndex(s)));

describe('moves made by clicking', () => {
  it.each([
    ['a quiet move', '3k5/9/9/9/9/9/9/9/9/R3K4 w - - 0 1', 'a0a5', 'move'],
    ['a capture', '3k5/9/9/9/9/9/9/9/p8/R3K4 w - - 0 1', 'a0a1', 'capture'],
    ['a check', '3k5/9/9/9/9/9/9/9/9/R3K4 w - - 0 1', 'a0a9', 'check'],
    ['a checkmate', '3k5/8R/9/9/9/9/9/9/9/R3K4 w - - 0 1', 'a0a9', 'checkmate'],
  ])('%s plays with its sound', (_, fen, move, sound) => {
    const game = useGameStore();
    game.start(fen);
    const [select, play] = click(game, move.slice(0, 2), move.slice(2, 4));
    expect(select.ok && play.ok).toBe(true);
    expect(game.game.node().notation).toBe(move);
    expect(vi.mocked(playSound).mock.calls.map(([name]) => name)).toEqual(['select', sound]);
    expect(game.selected).toBeNull();
  });

  it('an illegal move changes nothing and says why', () => {
    const game = useGameStore();
    const [, outcome] = click(game, 'b0', 'b5');
    expect(outcome).toEqual({ ok: false, message: '走棋失败，无效的着法' });
    expect(game.message).toBe('走棋失败，无效的着法');
    expect(game.fen).toBe(JIEQI_START_FEN);
    expect(playSound).not.toHaveBeenCalledWith('move');
  });

  it('a hidden piece moves by its start square and reveals an identity from the pool', () => {
    const game = useGameStore();
    click(game, 'b0', 'c2');
    const revealed = game.position.board[squareIndex('c2')];
    expect('RNBACP').toContain(revealed);
    expect(game.position.side).toBe('b');
    expect(game.game.node().notation).toBe(`b0c2${revealed}`);
  });

  it('clicking another own piece moves the selection, the same one clears it', () => {
    const game = useGameStore();
    click(game, 'b0', 'h0');
    expect(game.selected).toBe(squareIndex('h0'));
    click(game, 'h0');
    expect(game.selected).toBeNull();
    click(game, 'b9');
    expect(game.selected).toBeNull();
  });

  it('lists the targets of a piece with its captures', () => {
    const game = useGameStore();
    game.start('3k5/9/9/9/9/9/9/9/p8/R3K4 w - - 0 1');
    const targets = game.targetsOf(squareIndex('a0'));
    expect(targets).toContainEqual({ square: squareIndex('a1'), capture: true });
    expect(targets).toContainEqual({ square: squareIndex('d0'), capture: false });
  });
});

describe('the rules of the moves made on the board', () => {
  it('records a checkmate and takes no more moves until the game is taken up again', () => {
    const game = useGameStore();
    game.start('3k5/8R/9/9/9/9/9/9/9/R3K4 w - - 0 1');
    expect(game.makeMove('a0a9')).toEqual({ ok: true, message: undefined });
    expect(game.ended).toEqual({ winner: 'w', code: 'CHECKMATE' });
    expect(game.makeMove('d9e9')).toEqual({ ok: false, message: '走棋失败，当前未启动游戏' });
    game.navigate((g) => g.back());
    expect(game.ended).toBeNull();
    expect(game.makeMove('i8i9').ok).toBe(true);
  });

  it('warns the side that gives perpetual check one repetition before it loses', () => {
    const game = useGameStore();
    game.start('4k4/R8/9/9/9/9/9/9/9/3K5 w - - 0 1');
    const said = ['a8a9', 'e9e8', 'a9a8', 'e8e9', 'a8a9'].map((m) => game.makeMove(m)).map((o) => o.message).filter(Boolean);
    expect(said).toContain('检测到红方长将，再重复1次将判负');
  });
});

describe('pool correction', () => {
  it.each([
    // start pool, letter, step, pool text afterwards
    [JIEQI_START_FEN, 'R', 1, 'R2A2C2P5N2B2r2a2c2p5n2b2'],
    [JIEQI_START_FEN, 'p', 1, 'R2A2C2P5N2B2r2a2c2p5n2b2'],
    [JIEQI_START_FEN, 'R', -1, 'R1A2C2P5N2B2r2a2c2p5n2b2'],
    ['4k4/9/9/9/9/9/9/9/9/XXXK5 w R2A1 - 0 1', 'N', -1, 'R2A1'],
    ['4k4/9/9/9/9/9/9/9/9/XXXK5 w R2A1 - 0 1', 'A', -1, 'R2'],
    ['4k4/9/9/9/9/9/9/9/9/XXXK5 w R2A1 - 0 1', 'c', 1, 'R2A1c1'],
  ])('%s: %s by %i gives %s', (fen, letter, step, pool) => {
    const game = useGameStore();
    game.start(fen);
    expect(game.adjustPool(letter, step).ok).toBe(true);
    expect(game.fen.split(' ')[2]).toBe(pool);
    expect(game.position.poolEstimated).toBe(false);
  });

  it('works the later moves out again, and refuses a pool a later move cannot follow', () => {
    const game = useGameStore();
    game.makeMove('a0a1R');
    game.makeMove('a9a8r');
    game.navigate((g) => g.toStart());
    expect(game.adjustPool('R', -1).ok).toBe(true);
    game.navigate((g) => g.toEnd());
    expect(game.fen.split(' ')[2]).toBe('A2C2P5N2B2r1a2c2p5n2b2');
    game.navigate((g) => g.toStart());
    const refused = game.adjustPool('R', -1);
    expect(refused).toEqual({ ok: false, message: '暗子池修正失败：非法 ICCS 着法: a0a1R' });
    expect(game.fen.split(' ')[2]).toBe('R1A2C2P5N2B2r2a2c2p5n2b2');
  });
});

describe('positions set up by the user', () => {
  it.each([
    ['the Jieqi start', JIEQI_START_FEN, null],
    ['kings facing', '4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1', '双方将帅对视，局面非法'],
    ['a hidden piece off its start squares', '3k5/9/9/9/X8/9/9/9/9/4K4 w R1 - 0 1', 'FEN 格式错误（暗子不在起始位置）: 3k5/9/9/9/X8/9/9/9/9/4K4 w R1 - 0 1'],
    ['the side not to move in check', '3k5/9/9/9/9/9/9/9/9/3RK4 w - - 0 1', '黑方正被将军，轮到红方走棋的局面不成立'],
    ['more hidden pieces than the pool', '3k5/9/9/9/9/9/9/9/9/XX2K4 w R1 - 0 1', '红方暗子 2 个，暗子池却有 1 个'],
  ])('%s', (_, fen, problem) => {
    expect(positionProblem(fen)).toBe(problem);
  });

  it('swapping the side to move is refused while the other side stands in check', () => {
    const game = useGameStore();
    game.start('3k5/9/9/9/9/9/9/9/9/R3K4 w - - 0 1');
    game.makeMove('a0a9');
    expect(game.swapSide()).toEqual({ ok: false, message: '黑方正被将军，轮到红方走棋的局面不成立' });
    game.navigate((g) => g.toStart());
    expect(game.swapSide().ok).toBe(true);
    expect(game.fen).toBe('3k5/9/9/9/9/9/9/9/9/R3K4 b - - 0 1');
  });
});
