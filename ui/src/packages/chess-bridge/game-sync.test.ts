import { describe, expect, it } from 'vitest';
import { JIEQI_START_FEN, placementText, XIANGQI_START_FEN } from '../chess-shared';
import { Game } from '../chess-game';
import { scriptedSync, screenOf } from './sync-script';

const xq = (...moves: string[]) => {
  const game = new Game(XIANGQI_START_FEN, { variant: 'xq' });
  for (const move of moves) game.play(move);
  return game;
};
const started = () => {
  const script = scriptedSync('xq');
  expect(script.see(screenOf(xq())).event).toBe('newGame');
  return script;
};
const line = (script: ReturnType<typeof scriptedSync>) => script.sync.getGame()!.line().map((n) => n.notation);

describe('explaining a changed screen', () => {
  it('turns one legal move seen twice into exactly one move event', () => {
    const script = started();
    const screen = screenOf(xq('h2e2'));
    const events = [script.see(screen), script.see(screen), script.see(screen)].map((e) => e.event);
    expect(events).toEqual(['transition', 'move', 'noChange']);
    expect(line(script)).toEqual(['h2e2']);
    expect(script.lines).toContain('走子: 炮二平五');
  });

  it('never moves on a screen that changes every round', () => {
    const script = started();
    const screens = [xq('h2e2'), xq('b2e2'), xq('h2e2'), xq('b2e2')].map((g) => screenOf(g));
    expect(screens.map((s) => script.see(s).event)).toEqual(['transition', 'transition', 'transition', 'transition']);
    expect(line(script)).toEqual([]);
  });

  it('explains two plies at once', () => {
    const script = started();
    const screen = screenOf(xq('h2e2', 'h9g7'));
    script.see(screen);
    const event = script.see(screen);
    expect(event).toMatchObject({ event: 'move', move: 'h9g7', moves: ['h2e2', 'h9g7'] });
    expect(line(script)).toEqual(['h2e2', 'h9g7']);
    expect(script.lines).toContain('连续走子: 炮二平五、马8进7');
  });

  it('accepts the position expected after a clicked move at first sight', () => {
    const script = started();
    const expectFen = screenOf(xq('h2e2'));
    script.sync.noteIntent({ move: 'h2e2', expectFen });
    expect(script.see(expectFen)).toMatchObject({ event: 'move', move: 'h2e2' });
    expect(script.sync.getCommitment()).toBeNull();
    expect(script.lines).toContain('承诺兑现：h2e2（move）');
  });

  it('rewinds to a position up to four plies back and starts the game anew, reused, at the root', () => {
    const script = started();
    for (const g of [xq('h2e2'), xq('h2e2', 'h9g7'), xq('h2e2', 'h9g7', 'h0g2')]) {
      script.see(screenOf(g));
      script.see(screenOf(g));
    }
    expect(line(script)).toEqual(['h2e2', 'h9g7', 'h0g2']);
    expect(script.see(screenOf(xq('h2e2')))).toMatchObject({ event: 'noChange', rewound: true });
    expect(line(script)).toEqual(['h2e2']);
    expect(script.lines.some((l) => l.includes('（回溯 2 手，废弃分支已摘出主线）'))).toBe(true);
    const root = script.see(screenOf(xq()));
    expect(root).toMatchObject({ event: 'newGame', reused: true, fen: XIANGQI_START_FEN });
    expect(line(script)).toEqual([]);
    expect(script.sync.getMyColor()).toBe('w');
  });

  it.each([
    ['one cell of another colour is noise', ['h2e2'], 'noChange'],
    ['two such cells are not', ['h2e2', 'b2e2'], 'transition'],
  ])('%s', (_, flips, expected) => {
    const script = started();
    const board = [...xq().position.board];
    // Both cannons' far files: flip a red cannon to black and, for two, the other too.
    const cells = { h2e2: board.indexOf('C'), b2e2: board.lastIndexOf('C') };
    for (const f of flips) board[cells[f as keyof typeof cells]] = 'c';
    expect(script.see(`${placementText(board)} w`).event).toBe(expected);
  });

  it('takes the other side moving first at an unknown root in xiangqi', () => {
    const middle = `${placementText(xq('h2e2').position.board)} w`;
    const script = scriptedSync('xq');
    script.see(middle);
    expect(script.sync.isRootTurnKnown()).toBe(false);
    const screen = screenOf(xq('h2e2', 'h9g7'));
    script.see(screen);
    expect(script.see(screen)).toMatchObject({ event: 'move', move: 'h9g7' });
    expect(script.lines).toContain('[Sync] 屏幕这一步是对方走的：根节点轮次改为黑，接着走');
    expect(script.sync.isRootTurnKnown()).toBe(true);
  });
});

describe('rebuilding from the screen', () => {
  const conflicting = (cells: number) => {
    const board = [...xq().position.board];
    const pawns = [...board.keys()].filter((i) => board[i] === 'P');
    for (const i of pawns.slice(0, cells)) board[i] = 'R';
    return `${placementText(board)} w`;
  };
  const eventsUntilRebuild = (script: ReturnType<typeof scriptedSync>, fen: string) => {
    for (let n = 1; n <= 12; n++) if (script.see(fen).event === 'newGame') return n;
    return null;
  };

  it.each([
    ['several cells: 3 observations after the first sight', 2, 4],
    ['a single xiangqi cell: 6 observations', 1, 7],
  ])('%s', (_, cells, sights) => {
    const script = started();
    expect(eventsUntilRebuild(script, conflicting(cells))).toBe(sights);
  });

  it('rebuilds a timed single cell once 1200 ms passed with two full recognitions', () => {
    const script = started();
    const fen = conflicting(1);
    const events = [0, 400, 800, 1200, 1600].map((t) => script.see(fen, { source: 'screen', timestamp: 10_000 + t }).event);
    expect(events).toEqual(['transition', 'transition', 'transition', 'transition', 'newGame']);
    expect(script.lines.some((l) => l.includes('（单格需持续更久、至少 2 次全量）'))).toBe(true);
  });

  it('never rebuilds on unknown cells and says it waits after the timeout', () => {
    const script = started();
    const fen = conflicting(2);
    const board = xq().position.board;
    const unknownCells = [board.indexOf('P')];
    const events = Array.from({ length: 100 }, () => script.see(fen, { unknownCells }).event);
    expect(events).not.toContain('newGame');
    expect(script.see(fen, { unknownCells })).toMatchObject({ event: 'transition', hold: true, undecided: true });
    expect(script.lines.filter((l) => l.startsWith('[Sync] 这几格读不出来（缺 1 格），已等 8s')).length).toBe(1);
  });
});

describe('commitments', () => {
  const committed = () => {
    const script = started();
    script.sync.noteIntent({ move: 'h2e2', expectFen: screenOf(xq('h2e2')) });
    return script;
  };

  it.each([
    ['the screen still at the starting position keeps it', () => screenOf(xq()), 'pending'],
    ['another move supersedes it', () => screenOf(xq('b2e2')), 'superseded'],
  ])('%s', (_, screen, verdict) => {
    const script = committed();
    script.see(screen());
    script.see(screen());
    const commitment = script.sync.getCommitment();
    expect(commitment?.verdict ?? 'superseded').toBe(verdict);
  });

  it('is superseded by a rebuild and kept unfulfilled, with evidence, on an unreadable conflicting screen', () => {
    const script = committed();
    const board = [...xq().position.board];
    board[board.indexOf('P')] = 'R';
    board[board.lastIndexOf('P')] = 'R';
    const rebuilt = `${placementText(board)} w`;
    const events = Array.from({ length: 4 }, () => script.see(rebuilt).event);
    expect(events.at(-1)).toBe('newGame');
    expect(script.lines).toContain('承诺被顶替：h2e2（newGame）');

    script.sync.noteIntent({ move: 'h2e2', expectFen: screenOf(xq('h2e2')) });
    // The centre pawns gone leave the kings facing: no valid position to rebuild from.
    for (const cell of [...board.keys()].filter((i) => board[i].toUpperCase() === 'P' && i % 9 === 4)) board[cell] = '';
    board[board.indexOf('P')] = 'R';
    const facing = `${placementText(board)} w`;
    const last = Array.from({ length: 4 }, () => script.see(facing)).at(-1)!;
    expect(last).toMatchObject({ event: 'transition', noMatch: true });
    expect(script.sync.getCommitment()).toMatchObject({ verdict: 'unfulfilled', evidence: { event: 'transition', fen: facing } });
    script.sync.releaseCommitment();
    expect(script.lines).toContain('承诺作废：主动放弃（h2e2）');
    expect(script.sync.getCommitment()).toBeNull();
  });

  it('records nothing without a move or an expected position', () => {
    const script = started();
    script.sync.noteIntent({ move: 'h2e2' });
    script.sync.noteIntent({ expectFen: screenOf(xq('h2e2')) });
    expect(script.sync.getCommitment()).toBeNull();
  });
});

describe('admitting an observation', () => {
  it.each([
    ['no-fen', false, { fen: '' }],
    ['unknown-cells', false, { fen: screenOf(xq('h2e2')), unknownCells: [3] }],
    ['same-layout', true, { fen: screenOf(xq()) }],
    ['still', true, { fen: screenOf(xq('h2e2', 'h9g7', 'b0c2')), stillFrames: 2 }],
    ['unsettled', false, { fen: screenOf(xq('h2e2', 'h9g7', 'b0c2')) }],
  ])('%s', (reason, accept, input) => {
    const script = started();
    expect(script.sync.admitObservation(input)).toEqual({ accept, reason });
  });

  it('accepts a moving screen whose conclusion is one legal move from its second frame', () => {
    const script = started();
    const fen = screenOf(xq('h2e2'));
    expect(script.sync.admitObservation({ fen }).reason).toBe('unsettled');
    expect(script.sync.admitObservation({ fen })).toEqual({ accept: true, reason: 'conclusion-explainable' });
  });

  it('accepts anything without a game and the start position in a game with moves', () => {
    const script = scriptedSync('xq');
    expect(script.sync.admitObservation({ fen: screenOf(xq()) })).toEqual({ accept: true, reason: 'no-game' });
    script.see(screenOf(xq()));
    script.see(screenOf(xq('h2e2')));
    script.see(screenOf(xq('h2e2')));
    expect(script.sync.admitObservation({ fen: screenOf(xq()) })).toEqual({ accept: true, reason: 'new-game' });
  });
});

describe('starting a game', () => {
  it('refuses an invalid position with its reason', () => {
    const script = scriptedSync('xq');
    expect(() => script.sync.initGame('4k4/9/9/9/9/9/9/9/9/4K4 w')).toThrow('无效局面: 双方将帅对视，局面非法');
    expect(script.lines).toContain('局面无效: 双方将帅对视，局面非法');
    expect(script.see('9/9/9/9/9/9/9/9/9/9 w').event).toBe('transition');
    expect(script.see('4k4/9/9/9/9/9/9/9/9/4K4 w')).toMatchObject({ event: 'lost', reason: 'board' });
  });

  it('hands the replaced game to the commit listeners', () => {
    const script = started();
    const handed: unknown[] = [];
    script.sync.on('commit', (game) => handed.push(game));
    const old = script.sync.getGame();
    script.sync.switchTurn('b');
    expect(handed).toEqual([old]);
    expect(script.sync.getGame()!.position.side).toBe('b');
    expect(script.lines).toContain('切换走棋方：黑方');
  });
});

describe('Jieqi', () => {
  it('starts at the hidden start layout with the full pool and the side taken from the screen', () => {
    const script = scriptedSync('jieqi');
    script.see(JIEQI_START_FEN.split(' ')[0] + ' b');
    expect(script.sync.getMyColor()).toBe('b');
    expect(script.sync.getGame()!.initialFen).toBe(JIEQI_START_FEN);
    expect(script.sync.isRootTurnKnown()).toBe(true);
    expect(script.lines.some((l) => l.startsWith('新对局开始，我执黑（链路 turn=b）| 局面='))).toBe(true);
  });

  it('keeps the user on black when a game is rebuilt from a screen one ply after the start', () => {
    const script = scriptedSync('jieqi');
    const start = new Game(JIEQI_START_FEN, { variant: 'jieqi' });
    script.see(screenOf(start, 'b'));
    for (const move of ['h2e2C', 'h7e7c', 'a0a1R']) {
      start.play(move);
      script.see(screenOf(start, 'b'));
      script.see(screenOf(start, 'b'));
    }
    expect(script.sync.getGame()!.line().length).toBe(3);
    const first = new Game(JIEQI_START_FEN, { variant: 'jieqi' });
    first.play('b2b6C');
    const events = Array.from({ length: 4 }, () => script.see(screenOf(first, 'b')).event);
    expect(events.at(-1)).toBe('newGame');
    expect(script.sync.getMyColor()).toBe('b');
    expect(script.sync.getGame()!.position.side).toBe('b');
    expect(script.sync.isRootTurnKnown()).toBe(true);
  });

  it('adds a revealed identity the pool no longer holds instead of refusing the move', () => {
    const script = scriptedSync('jieqi');
    const fen = '3k5/9/9/9/9/9/X8/9/9/4K4 w P1 - 0 1';
    script.sync.initGame(fen);
    const game = script.sync.getGame()!;
    game.position.pool = { P: 1 };
    const after = '3k5/9/9/9/9/R8/9/9/9/4K4 w';
    script.see(after);
    expect(script.see(after)).toMatchObject({ event: 'move', move: 'a3a4R' });
    expect(script.lines).toContain('[Sync] 暗子池对不上屏幕，按翻出的 R 补一子');
  });

  it('replays a recorded game from its screens to the same record', () => {
    const played = new Game(JIEQI_START_FEN, { variant: 'jieqi', random: () => 0.3 });
    const moves = ['h2e2', 'h7e7', 'b0c2', 'b9c7', 'e2e6', 'e7e3', 'a0a1', 'i9i8'];
    const screens = [screenOf(played)];
    for (const move of moves) {
      played.play(move);
      screens.push(screenOf(played));
    }
    const script = scriptedSync('jieqi');
    for (const screen of screens) {
      script.see(screen);
      script.see(screen);
    }
    // The identity of a captured hidden piece never shows on the screen; everything else does.
    const seen = (game: Game) => game.line().map((n) => n.notation!.slice(0, 4));
    const game = script.sync.getGame()!;
    expect(seen(game)).toEqual(seen(played));
    expect(game.position.board).toEqual(played.position.board);
    expect(game.line()[0].notation).toBe(played.line()[0].notation);
  });
});
