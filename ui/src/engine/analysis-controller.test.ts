// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeEngineApi } from '../../tests/doubles/engine-api';
import { createFakeNative, type FakeNative } from '../../tests/fake-native';
import { EngineBoard, moveScore, type BoardLink, type MoveScore } from './analysis-controller';
import { installEngineFront } from './engine-front';
import type { EngineView } from './engine-view';

let fake: FakeNative;
let view: EngineView;
let position: { fen: string; side: 'red' | 'black' };
let scores: [string, MoveScore][];
let played: string[];

const link = (): BoardLink => ({
  game: () => ({
    jieqi: true, fen: position.fen, sideToMove: position.side, legalMoves: ['h2e2', 'b0c2'],
    forbiddenMoves: () => null, unchanged: () => true,
  }),
  searchOptions: () => ({ depth: 5 }),
  writeScore: (fen, score) => scores.push([fen, score]),
  play: async (move) => void played.push(move),
  waitForSwitch: async () => {},
});

beforeEach(async () => {
  vi.useFakeTimers();
  fake = createFakeNative({
    engineReplies: { go: ['info depth 1 score cp 12 pv h2e2', 'info depth 2 score mate 3 pv h2e2 h9g7', 'bestmove h2e2 ponder h9g7'] },
  });
  fake.parts.engine = [{ engineId: 'p', comm: 'process', name: 'P', path: '/p', protocol: 'uci' }];
  window.tvShell = fake.shell;
  view = installEngineFront(fakeEngineApi().api);
  const start = view.switchEngine('p');
  await vi.advanceTimersByTimeAsync(10);
  await start;
  position = { fen: 'A w', side: 'red' };
  scores = [];
  played = [];
});
afterEach(() => {
  vi.useRealTimers();
  delete window.tvShell;
});

const goes = () => fake.calls.filter(([n, a]) => n === 'engine_send' && a.command.startsWith('position')).map(([, a]) => a.command);

describe('engine on the board', () => {
  it('gives up an analysis asked for again within 200 ms, and folds requests during one into one rerun', async () => {
    const board = new EngineBoard(view, link());
    await board.setUse('analysis');
    await vi.advanceTimersByTimeAsync(100);
    position.fen = 'B w';
    board.positionChanged();
    await vi.advanceTimersByTimeAsync(299);
    expect(goes()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(goes()).toEqual(['position fen B w']);
    position.fen = 'C w';
    board.positionChanged();
    position.fen = 'D w';
    board.positionChanged();
    await vi.advanceTimersByTimeAsync(1000);
    expect(goes()).toEqual(['position fen B w', 'position fen D w']);
  });

  it('writes each main-line score and the result onto the analysed move, mates as ±30000', async () => {
    const board = new EngineBoard(view, link());
    await board.setUse('analysis');
    await vi.advanceTimersByTimeAsync(500);
    expect(scores).toEqual([
      ['A w', { score: 12, depth: 1 }],
      ['A w', { score: 30000, mate: 3, depth: 2 }],
      ['A w', { score: 30000, mate: 3, depth: 2 }],
    ]);
  });

  it.each([
    [{ score: { mate: -2 }, depth: 4, time: 9 }, { score: -30000, mate: -2, depth: 4, time: 9 }],
    [{ score: { cp: -40 } }, { score: -40 }],
    [{ score: null }, { score: 0 }],
  ])('scores %j as %j', (source, entry) => {
    expect(moveScore(source)).toEqual(entry);
  });

  it('bans the first pv move until toggled again or the position changes', async () => {
    const board = new EngineBoard(view, link());
    await board.setUse('analysis');
    await vi.advanceTimersByTimeAsync(500);
    board.toggleBan();
    expect(board.banned).toBe('h2e2');
    await vi.advanceTimersByTimeAsync(500);
    expect(fake.calls.at(-1)).toEqual(['engine_send', { command: 'go depth 5 searchmoves b0c2' }]);
    board.positionChanged();
    expect(board.banned).toBeNull();
  });

  it('plays the side whose toggle is on 1000 ms after it is to move, and entering analysis turns the toggles off', async () => {
    const board = new EngineBoard(view, link());
    board.setPlaying('black', true);
    await vi.advanceTimersByTimeAsync(2000);
    expect(played).toEqual([]);
    board.setPlaying('red', true);
    await vi.advanceTimersByTimeAsync(999);
    expect(goes()).toEqual([]);
    await vi.advanceTimersByTimeAsync(100);
    expect(played).toEqual(['h2e2']);
    await board.setUse('analysis');
    expect(board.playing).toEqual({ red: false, black: false });
  });
});
