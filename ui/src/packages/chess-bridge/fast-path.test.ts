import { describe, expect, it } from 'vitest';
import { JIEQI_START_FEN, placementText, XIANGQI_START_FEN, type Board } from '../chess-shared';
import { Game, type Variant } from '../chess-game';
import { detailText, featureText, type SampleStyle } from '../../../tests/fake-native/cell-samples';
import { FastPathRecognizer, type BoardRect, type Outcome, type Recognition } from './fast-path';
import { GameSync } from './game-sync';

const RECT: BoardRect = { left: 40, top: 30, gridWidth: 50, gridHeight: 50, width: 400, height: 450 };

// A fake client's board seen by the recognizer: the screen, the full recognizer and the detail
// samples answer from what the scene shows; `game` is the synchroniser's copy, moved by `confirm`.
function rig(options: { variant?: Variant; fen?: string; mode?: string; myColor?: 'w' | 'b' } = {}) {
  const variant = options.variant ?? 'xq';
  let clock = 10000;
  const lines: string[] = [];
  const log = (...a: unknown[]) => lines.push(a.map(String).join(' '));
  const game = new Game(options.fen ?? (variant === 'jieqi' ? JIEQI_START_FEN : XIANGQI_START_FEN), { variant });
  const myColor = options.myColor ?? 'w';
  const scene = {
    board: [...game.position.board] as Board,
    rect: RECT,
    style: undefined as ((n: number) => SampleStyle | undefined) | undefined,
    fullAnswer: null as null | (() => Recognition | null),
  };
  const calls = { full: [] as number[], features: [] as number[][] };
  const mirror = () => myColor === 'b';
  const text = () => featureText(scene.board, { mirror: mirror(), style: scene.style });
  const recognizer = new FastPathRecognizer({
    variant,
    logger: { info: log, warn: log, error: log },
    now: () => clock,
    full: async (fingerprint) => {
      calls.full.push(clock);
      if (scene.fullAnswer) return scene.fullAnswer();
      return { fen: placementText(scene.board) + ' ' + myColor, board: scene.rect, boardDetected: true, fingerprint };
    },
    features: async (_fingerprint, cells) => {
      calls.features.push(cells);
      return detailText(scene.board, cells, { mirror: mirror(), style: scene.style });
    },
  });
  recognizer.differ.setMirror(mirror());
  const frame = async (ms = 100): Promise<Outcome> => {
    clock += ms;
    return recognizer.recognize({ fingerprint: text() }, { config: { recognizeMode: options.mode ?? 'fast' }, game, myColor });
  };
  const confirm = async (outcome: Outcome) => {
    expect(recognizer.commit(outcome)).toBe(true);
    await recognizer.learned();
    for (const move of outcome.moves ?? []) game.play(move);
  };
  // The first sight of the board: a full recognition, confirmed and learnt.
  const learn = async () => {
    await frame();
    const outcome = await frame();
    expect(outcome.source).toBe('full');
    await confirm(outcome);
  };
  const show = (...moves: string[]) => {
    const copy = new Game(placementText(scene.board) + ' ' + game.position.side + ' ' + poolOf(game), { variant });
    for (const move of moves) copy.play(move);
    scene.board = [...copy.position.board];
  };
  return { recognizer, game, scene, calls, lines, frame, confirm, learn, show, tick: (ms: number) => (clock += ms), now: () => clock };
}

const poolOf = (game: Game) => {
  const entries = Object.entries(game.position.pool).filter(([, n]) => n > 0);
  return entries.length ? entries.map(([l, n]) => l + n).join('') : '-';
};

describe('frames the recognizer answers without a command', () => {
  it('returns the last recognition for a frame identical to the baseline', async () => {
    const r = rig();
    await r.learn();
    const before = { full: r.calls.full.length, features: r.calls.features.length };
    const outcome = await r.frame();
    expect(outcome).toMatchObject({ changed: false, skipped: false, source: null });
    expect(outcome.recognized).toBe(r.recognizer.lastRecognition);
    expect({ full: r.calls.full.length, features: r.calls.features.length }).toEqual(before);
  });

  it('recognises without a game, and refuses a recognition of another frame', async () => {
    const r = rig();
    expect(await r.recognizer.recognize({ fingerprint: featureText(r.scene.board) }, {})).toMatchObject({ source: 'full' });
    await r.frame();
    const outcome = await r.frame();
    const other = featureText(r.game.position.board.map((p, i) => (i === 0 ? '' : p)));
    expect(r.recognizer.commit({ ...outcome, recognized: { ...outcome.recognized!, fingerprint: other } })).toBe(false);
    expect(r.recognizer.lastRecognition).toBeNull();
  });
});

describe('full recognitions after motion', () => {
  // A settled screen whose recognition finds no board is asked again, never sooner than the interval.
  async function fullTimes(r: ReturnType<typeof rig>, frames: number) {
    const start = r.calls.full.length;
    for (let i = 0; i < frames; i++) await r.frame(50);
    return r.calls.full.slice(start);
  }
  const gaps = (times: number[]) => times.slice(1).map((t, i) => t - times[i]);

  it('asks on the second identical frame after motion, then at most every 250 ms', async () => {
    const r = rig({ mode: 'stable' });
    await r.learn();
    r.tick(2000);
    // The cannon on its way, then at its point: two moving frames.
    r.show('h2g2');
    await r.frame();
    r.scene.board = [...r.game.position.board];
    r.show('h2e2');
    await r.frame();
    r.tick(300);
    r.scene.fullAnswer = () => ({ fen: '', board: null, boardDetected: false });
    const secondStill = r.now() + 100;
    const times = await fullTimes(r, 20);
    expect(times[0]).toBe(secondStill);
    expect(gaps(times)).toEqual(Array(times.length - 1).fill(250));
  });

  it('backs off to 500 and then 1000 ms after failed recognitions', async () => {
    const r = rig({ mode: 'stable' });
    await r.learn();
    r.tick(2000);
    r.show('h2e2');
    r.scene.fullAnswer = () => {
      throw new Error('识别服务超时');
    };
    const outcomes: Outcome[] = [];
    for (let i = 0; i < 60; i++) outcomes.push(await r.frame(50));
    expect(gaps(r.calls.full.slice(1))).toEqual([500, 1000, 1000]);
    expect(outcomes.some((o) => o.recognizeFailed)).toBe(true);
    expect(r.lines.filter((l) => l.startsWith('识别失败')).length).toBe(r.calls.full.length - 1);
  });

  it('asks only every 1000 ms while the confirmed board is out of step with the game', async () => {
    const r = rig({ mode: 'stable' });
    await r.learn();
    r.game.play('h2e2');
    r.scene.fullAnswer = () => ({ fen: '', board: null, boardDetected: false });
    // A passing shadow on one point ends the cached answer.
    r.scene.style = (n) => (n === 40 ? { blend: { letter: 'R', share: 1 } } : undefined);
    await r.frame(50);
    r.scene.style = undefined;
    const times = await fullTimes(r, 60);
    expect(times.length).toBeGreaterThan(1);
    expect(Math.min(...gaps(times))).toBeGreaterThanOrEqual(1000);
  });
});

describe('the local observation in fast mode', () => {
  it('explains one move from two cells, with detail samples, and a slide needs two settle frames', async () => {
    const r = rig();
    await r.learn();
    r.show('h2e2');
    const outcome = await r.frame();
    expect(outcome).toMatchObject({ source: 'fast', moves: ['h2e2'], settleFrames: 2 });
    expect(outcome.recognized!.fen.split(' ').slice(0, 2)).toEqual([placementText(r.scene.board), 'w']);
    expect(r.calls.features.at(-1)!.sort((a, b) => a - b)).toEqual([67, 70]);
    expect(r.lines).toContain('[FastPath] 本地观察提交 h2e2');

    const sync = new GameSync({ variant: 'xq', logger: { info() {}, warn() {}, error() {} } });
    sync.initGame(placementText(r.game.position.board) + ' w');
    const admit = (o: Outcome) => sync.admitObservation({ fen: o.recognized!.fen, stillFrames: o.stillFrames, settleFrames: o.settleFrames });
    expect(admit(outcome).accept).toBe(false);
    await r.frame();
    const settled = await r.frame();
    expect(settled.stillFrames).toBe(2);
    expect(admit(settled)).toEqual({ accept: true, reason: 'still' });
  });

  it('needs one settle frame for a one-point step and explains two plies', async () => {
    const r = rig();
    await r.learn();
    r.show('c3c4');
    const step = await r.frame();
    expect(step).toMatchObject({ source: 'fast', moves: ['c3c4'], settleFrames: 1 });
    await r.confirm(step);
    r.show('h9g7', 'h2e2');
    expect(await r.frame()).toMatchObject({ source: 'fast', moves: ['h9g7', 'h2e2'] });
  });

  it.each([
    // The cannon leaves e4 and the rook may then take e4 or the cannon on e2.
    ['多解歧义', '5k3/9/4r4/9/9/4C4/9/9/9/3K5 w - - 0 1', ['e4e2', 'e7e4']],
    ['无着法解释', XIANGQI_START_FEN, ['h2h9']],
  ])('declines "%s" and falls through to a full recognition', async (why, fen, moves) => {
    const r = rig({ fen });
    await r.learn();
    if (why === '无着法解释') r.scene.board = r.scene.board.map((p, i) => (i === 70 ? '' : i === 0 ? 'C' : p));
    else r.show(...moves);
    const fulls = r.calls.full.length;
    r.tick(1000);
    const outcome = await r.frame();
    expect(outcome.source).toBe('full');
    expect(r.calls.full.length).toBe(fulls + 1);
    expect(r.lines).toContainEqual(expect.stringMatching(new RegExp(`^\\[FastPath\\] 本地观察跳过：${why}：画面\\[.+\\] 锚点\\[.+\\]$`)));
  });

  it('declines an end point that does not show its piece', async () => {
    const r = rig();
    await r.learn();
    r.show('h2e2');
    // The cannon's destination shows a black knight, and nothing like the cannon's own picture.
    r.scene.board = r.scene.board.map((p, i) => (i === 67 ? 'n' : p));
    r.tick(1000);
    expect((await r.frame()).source).toBe('full');
    expect(r.lines).toContain("[FastPath] 本地观察跳过：端点未落定：格67 期望'C' 实得'n'");
  });

  it('reads what a hidden piece reveals at its destination in Jieqi', async () => {
    const r = rig({ variant: 'jieqi' });
    for (const move of ['a0a1R', 'a9a8r', 'i0i1C', 'i9i8c']) r.game.play(move);
    r.scene.board = [...r.game.position.board];
    await r.learn();
    r.scene.board = r.scene.board.map((p, i) => (i === 60 ? '' : i === 51 ? 'R' : p));
    const outcome = await r.frame();
    expect(outcome).toMatchObject({ source: 'fast', moves: ['g3g4R'] });
    expect(outcome.recognized!.fen.split(' ')[0]).toBe(placementText(r.scene.board));
  });

  it('never reads a revealed piece back onto a point that shows a face-down piece in Jieqi', async () => {
    const r = rig({ variant: 'jieqi' });
    for (const move of ['h2h6R', 'h9g7n']) r.game.play(move);
    r.scene.board = [...r.game.position.board];
    await r.learn();
    // The client starts a new game: the rook and the knight stand face down on their start points again.
    r.scene.board = new Game(JIEQI_START_FEN, { variant: 'jieqi' }).position.board.slice() as Board;
    r.tick(1000);
    const outcome = await r.frame();
    expect(outcome.source).toBe('full');
    expect(r.lines).toContainEqual(expect.stringMatching(/^\[FastPath\] 本地观察跳过：端点未落定：格\d+ 期望'[Rn]' 实得'[Xx]'$/));
  });

  // An identity without a template of its own, drawn much like a learnt one: the nearest learnt
  // letter is no reading of it, a look well inside that letter's is.
  it.each([
    ['an identity not learnt yet goes to the full recognition', 0.6, 'full', undefined],
    ['a look well inside a learnt letter\'s is read as that letter', 0.9, 'fast', ['g3g4C']],
  ])('in Jieqi %s', async (_, share, source, moves) => {
    const r = rig({ variant: 'jieqi' });
    for (const move of ['a0a1R', 'a9a8r', 'i0i1C', 'i9i8c']) r.game.play(move);
    r.scene.board = [...r.game.position.board];
    await r.learn();
    r.scene.board = r.scene.board.map((p, i) => (i === 60 ? '' : i === 51 ? 'P' : p));
    r.scene.style = (n) => (n === 51 ? { blend: { letter: 'C', share } } : undefined);
    await r.frame();
    const outcome = await r.frame();
    expect(outcome.source).toBe(source);
    expect(outcome.moves).toEqual(moves);
    if (source === 'full') expect(outcome.recognized!.fen.split(' ')[0]).toBe(placementText(r.scene.board));
  });

  it('mirrors the cells when the user plays black', async () => {
    const r = rig({ myColor: 'b' });
    await r.learn();
    r.show('h2e2');
    expect(await r.frame()).toMatchObject({ source: 'fast', moves: ['h2e2'] });
    expect(r.calls.features.at(-1)!.sort((a, b) => a - b)).toEqual([19, 22]);
  });
});

describe('templates live until the picture changes under them', () => {
  it.each([
    ['a grid 14 % larger', { ...RECT, gridWidth: 57, gridHeight: 57 }, true],
    ['the board moved 8 pixels', { ...RECT, left: RECT.left + 8 }, true],
    ['a grid 4 % larger and 2 pixels off', { ...RECT, left: RECT.left + 2, gridWidth: 52, gridHeight: 52 }, false],
  ])('%s', async (_, rect, drift) => {
    const r = rig({ mode: 'stable' });
    await r.learn();
    expect(r.recognizer.differ.replaceScale).toBeGreaterThan(0);
    r.scene.rect = rect;
    r.show('h2e2');
    r.tick(1000);
    const outcome = await r.frame();
    expect(outcome.source).toBe('full');
    expect(r.recognizer.differ.replaceScale === 0).toBe(drift);
    expect(r.lines.some((l) => l.startsWith('[FastPath] 棋盘网格跳变，弃库重建（下一帧整盘重认）: left 40→'))).toBe(drift);
    if (drift) expect(outcome).toMatchObject({ still: false, stillFrames: 0 });
  });

  it('drops queued learning on reset', async () => {
    const r = rig();
    await r.frame();
    const outcome = await r.frame();
    r.recognizer.commit(outcome);
    r.recognizer.reset();
    await r.recognizer.learned();
    expect(r.recognizer.differ.replaceScale).toBe(0);
    expect(r.recognizer.lastRecognition).toBeNull();
  });

  it('learns cell templates even when the detail samples cannot be had', async () => {
    const r = rig();
    const features = (r.recognizer as unknown as { features: unknown }).features;
    (r.recognizer as unknown as { features: unknown }).features = async () => {
      throw new Error('帧已被更新的截图覆盖，请重新采集');
    };
    await r.learn();
    expect(r.lines).toContain('细节模板获取失败（退回描述子分类）');
    expect(r.recognizer.differ.replaceScale).toBeGreaterThan(0);
    expect(r.recognizer.differ.detailReady).toBe(false);
    (r.recognizer as unknown as { features: unknown }).features = features;
  });
});

it('requires a full recognizer', () => {
  expect(() => new FastPathRecognizer({})).toThrow('FastPathRecognizer 需要 full（全量识别器）');
});
