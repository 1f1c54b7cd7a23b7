import { describe, expect, it } from 'vitest';
import { JIEQI_START_FEN, XIANGQI_START_FEN } from '../chess-shared';
import { Game, gameStatus } from './game';
import { handicapFen } from './handicap';
import { boardHash, hashText, positionHash, repetitionKey, splitmix64 } from './hash';
import { positionFen, positionFromFen } from './position';
import { gameFromRecord, recordFromGame } from './record';
import { bareMove } from './tree';

const notations = (game: Game) => game.line().map((n) => n.notation);

describe('move tree', () => {
  it('keeps variations, the first child being the main line, and navigates them', () => {
    const game = new Game(XIANGQI_START_FEN);
    game.play('h2e2');
    game.play('h9g7');
    game.toStart();
    game.play('b2e2');
    expect(game.isMainLine()).toBe(false);
    game.toStart();
    game.forward();
    expect(notations(game)).toEqual(['h2e2']);
    game.variation(1);
    expect(notations(game)).toEqual(['b2e2']);
    game.variation(1);
    expect(notations(game)).toEqual(['b2e2']);
    game.variation(-1);
    game.toEnd();
    expect(notations(game)).toEqual(['h2e2', 'h9g7']);
    game.back();
    expect(notations(game)).toEqual(['h2e2']);
  });

  it('follows an existing move instead of adding it again', () => {
    const game = new Game(XIANGQI_START_FEN);
    const first = game.play('h2e2');
    game.toStart();
    expect(game.play('h2e2')).toBe(first);
    expect(game.node(game.rootId).children).toHaveLength(1);
  });

  it('promotes a variation to the main line and removes a branch', () => {
    const game = new Game(XIANGQI_START_FEN);
    game.play('h2e2');
    game.toStart();
    const side = game.play('b2e2');
    game.play('h9g7');
    game.promoteToMainLine();
    expect(game.node(game.rootId).children[0]).toBe(side.moveNodeId);
    expect(game.isMainLine()).toBe(true);
    game.remove(side.moveNodeId);
    expect(game.current).toBe(game.rootId);
    expect(game.node(game.rootId).children.map((id) => game.node(id).notation)).toEqual(['h2e2']);
    expect(game.nodes.size).toBe(2);
  });

  it('refuses an illegal move and leaves the tree as it was', () => {
    const game = new Game(XIANGQI_START_FEN);
    expect(() => game.play('h2h8')).toThrow('非法 ICCS 着法: h2h8');
    expect(game.nodes.size).toBe(1);
  });
});

describe('records', () => {
  it('a stored Jieqi game with reveals reloads to the same position, move texts unchanged', () => {
    let seed = 7;
    const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
    const game = new Game(JIEQI_START_FEN, { variant: 'jieqi', random });
    for (let i = 0; i < 40; i++) {
      const moves = game.legalMoveTexts();
      game.play(moves[Math.floor(random() * moves.length)]);
    }
    const record = JSON.parse(JSON.stringify(recordFromGame(game, { name: '揭棋对局' })));
    // A replay with another random source must not draw again: the identities are in the texts.
    const again = gameFromRecord(record, { variant: 'jieqi', random: () => 0.999 });
    again.toEnd();
    expect(positionFen(again.position)).toBe(positionFen(game.position));
    expect(notations(again)).toEqual(notations(game));
    expect(notations(game).some((n) => n!.length > 4)).toBe(true);
    expect(record).toMatchObject({ name: '揭棋对局', fen: JIEQI_START_FEN, metadata: {} });
    expect(recordFromGame(again, { manualId: record.manualId, name: '揭棋对局' })).toEqual(record);
  });

  it('names a record by its title, else 未命名棋谱', () => {
    const game = new Game(XIANGQI_START_FEN);
    expect(recordFromGame(game, { metadata: { Title: '中炮对屏风马' } }).name).toBe('中炮对屏风马');
    expect(recordFromGame(game).name).toBe('未命名棋谱');
  });

  it('engines and books compare the bare four characters', () => expect(bareMove('b0c2Np')).toBe('b0c2'));
});

describe('hashes', () => {
  it('pins the start position values in unsigned 64-bit arithmetic', () => {
    const start = positionFromFen(XIANGQI_START_FEN);
    const hash = positionHash(start);
    expect(hash >= 0n && hash < 1n << 64n).toBe(true);
    expect(hashText(boardHash(start.board))).toBe(hashText(positionHash(start)));
    expect(positionHash({ ...start, side: 'b' })).not.toBe(hash);
    expect(boardHash(start.board)).toBe(boardHash([...start.board]));
    expect(hashText(hash)).toBe('a80142646020d6a5');
  });

  it('draws its keys from splitmix64 as the reference generator does', () => {
    // The first outputs of the reference implementation for seed 0.
    const keys = splitmix64(0n);
    expect([keys.next().value, keys.next().value]).toEqual([0xe220a8397b1dcdafn, 0x6e789e6aa1b965f4n]);
  });

  it('the repetition key holds placement, side and pool', () => {
    expect(repetitionKey(positionFromFen(JIEQI_START_FEN))).toBe(
      'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2A2C2P5N2B2r2a2c2p5n2b2',
    );
  });
});

describe('game status and handicaps', () => {
  it.each([
    ['checkmate', '3k5/4R4/3R5/9/9/9/9/9/9/4K4 b - - 0 1', 'xq', { over: true, reason: 'checkmate', winner: 'w' }],
    ['stalemate in xiangqi loses', '3k5/2R1R4/9/9/9/9/9/9/9/4K4 b - - 0 1', 'xq', { over: true, reason: 'stalemate', winner: 'w' }],
    ['stalemate in Jieqi draws', '3k5/2R1R4/9/9/9/9/9/9/9/4K4 b - - 0 1', 'jieqi', { over: true, reason: 'stalemate', winner: null }],
    ['a game going on', XIANGQI_START_FEN, 'xq', { over: false }],
  ] as const)('%s', (_, fen, variant, wanted) => {
    expect(gameStatus(positionFromFen(fen, variant))).toEqual(wanted);
  });

  it('gives up the named pieces', () => {
    expect(handicapFen('让双马')).toBe('rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/R1BAKAB1R w - - 0 1');
  });
});
