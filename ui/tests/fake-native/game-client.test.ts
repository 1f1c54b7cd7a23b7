import { describe, expect, it } from 'vitest';
import { createFakeNative } from '.';
import type { GameClientScript } from './game-client';

const START = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w';
const JIEQI = 'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w';
const target = { hwnd: 100, title: '天天象棋', className: 'GameClient' };

function client(script: Partial<GameClientScript> = {}) {
  const fake = createFakeNative({ gameClients: [{ fen: START, ...script }] });
  const call = (name: string, args: Record<string, unknown> = {}) => fake.shell.invoke(name, args) as Promise<any>;
  const capture = () => call('detect_capture_frame', { params: { ...target, options: {} } });
  const recognize = (fingerprint: string) =>
    call('detect_recognize_frame', { params: { ...target, fingerprint, options: { mode: 'jieqi' } } });
  const details = (fingerprint: string, cells: number[]) =>
    call('detect_cell_features', { params: { ...target, fingerprint, cells } }).then((r) => r.features as string);
  // Captures and recognises once, so that the window's board rectangle is known.
  const connect = async () => recognize((await capture()).fingerprint);
  return { fake, call, capture, recognize, details, connect, scene: fake.scenes.get(100)! };
}

const cellsOf = (text: string) => {
  const hex = text.split('|')[1].slice(2);
  return Array.from({ length: 90 }, (_, i) => hex.slice(i * 24, i * 24 + 24));
};
const bytes = (hex: string) => Array.from({ length: hex.length / 2 }, (_, i) => parseInt(hex.slice(2 * i, 2 * i + 2), 16));
const distance = (a: string, b: string) => bytes(a).reduce((sum, v, i) => sum + Math.abs(v - bytes(b)[i]), 0);

describe('fake game client: captures and recognition', () => {
  it('gives the plain frame fingerprint until the board is known, then the board feature text', async () => {
    const { capture, recognize } = client();
    const first = await capture();
    expect(first).toMatchObject({ frameWidth: 800, frameHeight: 720, clientOffsetX: 0, clientOffsetY: 0 });
    expect(first.fingerprint).toMatch(/^0x[0-9a-f]{16}$/);
    const recognised = await recognize(first.fingerprint);
    expect(recognised).toMatchObject({
      fen: 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1',
      boardDetected: true,
      board: { left: 60, top: 80, width: 480, height: 540, gridWidth: 60, gridHeight: 60 },
    });
    const next = await capture();
    expect(next.fingerprint).toMatch(/^0x[0-9a-f]{1440}\|0x[0-9a-f]{2160}$/);
    // Recognition echoes the text of later captures of the same picture.
    expect(recognised.fingerprint).toBe(next.fingerprint);
    expect((await capture()).fingerprint).toBe(next.fingerprint);
  });

  it('shows each piece by a sample of its own wherever it stands, turned round for black', async () => {
    for (const userSide of ['w', 'b'] as const) {
      const { capture, connect } = client({ userSide });
      await connect();
      const cells = cellsOf((await capture()).fingerprint);
      const at = (boardCell: number) => cells[userSide === 'b' ? 89 - boardCell : boardCell];
      // Both black rooks (0, 8), both red rooks (81, 89), two empty points (9, 40).
      expect(at(0)).toBe(at(8));
      expect(at(81)).toBe(at(89));
      expect(at(9)).toBe(at(40));
      for (const [a, b] of [[0, 81], [0, 9], [81, 9], [1, 0], [85, 4]]) expect(distance(at(a), at(b))).toBeGreaterThan(100);
    }
  });

  it('gives noisy 768-byte details that stay near their piece from capture to capture', async () => {
    const { capture, connect, details } = client();
    await connect();
    const one = await details((await capture()).fingerprint, [0, 8, 81, 95]);
    const two = await details((await capture()).fingerprint, [0]);
    expect(one).toMatch(/^0x[0-9a-f]{6144}$/);
    const sample = (text: string, k: number) => text.slice(2 + k * 1536, 2 + (k + 1) * 1536);
    expect(sample(one, 0)).not.toBe(sample(two, 0));
    expect(distance(sample(one, 0), sample(two, 0))).toBeLessThan(768 * 6);
    expect(distance(sample(one, 0), sample(one, 1))).toBeLessThan(768 * 6);
    expect(distance(sample(one, 0), sample(one, 2))).toBeGreaterThan(768 * 30);
    expect(sample(one, 3)).toBe('0'.repeat(1536));
  });

  it('finds no board in a picture without one', async () => {
    const { capture, recognize } = client({ noBoard: true });
    expect(await recognize((await capture()).fingerprint)).toMatchObject({ fingerprint: null, fen: '', boardDetected: false });
  });

  it.each([
    ['recognition without a fingerprint', (c: ReturnType<typeof client>) => c.call('detect_recognize_frame', { params: target }), '缺少 fingerprint'],
    ['recognition before any capture', (c: ReturnType<typeof client>) => c.recognize('0x00'), '无缓存帧，请先采集'],
    ['recognition of a replaced frame', async (c: ReturnType<typeof client>) => {
      const old = (await c.capture()).fingerprint;
      c.scene.play('h2e2');
      await c.capture();
      return c.recognize(old);
    }, '帧已被更新的截图覆盖，请重新采集'],
    ['details before the board is known', async (c: ReturnType<typeof client>) => c.details((await c.capture()).fingerprint, [0]), '棋盘区域未定标，无法取格细节'],
    ['capture of a minimised window', (c: ReturnType<typeof client>) => {
      c.fake.script.windows[0].minimized = true;
      return c.capture();
    }, '窗口已最小化，无法截图'],
    ['capture of a window not open', (c: ReturnType<typeof client>) => c.call('detect_capture_frame', { params: { title: '别的棋' } }), '未找到「别的棋」窗口，请确认应用已打开'],
    ['capture without a target', (c: ReturnType<typeof client>) => c.call('detect_capture_frame', { params: {} }), '缺少 hwnd 或 title 参数'],
    ['board rectangle missing', (c: ReturnType<typeof client>) => c.call('detect_set_board_rect', { params: target }), '缺少 rect'],
    ['board rectangle empty', (c: ReturnType<typeof client>) => c.call('detect_set_board_rect', { params: { ...target, rect: { width: 0, height: 540 } } }), '棋盘矩形无效'],
  ])('%s fails as the application does', async (_, run, error) => {
    await expect(run(client())).rejects.toBe(error);
  });

  it('gives the feature text once a board rectangle is set by hand', async () => {
    const { call, capture } = client();
    await call('detect_set_board_rect', { params: { ...target, rect: { left: 60, top: 80, width: 480, height: 540 } } });
    expect((await capture()).fingerprint).toHaveLength(3605);
  });
});

describe('fake game client: clicks and replies', () => {
  // From and to points of a click move, in client coordinates, and the move the scene then shows.
  it.each([
    ['red', 'w', START, [[480, 500], [300, 500]], 'h2e2'],
    ['black', 'b', 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b', [[540, 620], [540, 560]], 'a9a8'],
  ])('a move clicked in %s view lands on the scene', async (_, userSide, fen, [[fx, fy], [tx, ty]], move) => {
    const { call, scene } = client({ userSide: userSide as 'w' | 'b', fen });
    await call('automation_send_message_move', { options: { ...target, fromX: fx, fromY: fy, toX: tx, toY: ty, delay: 0 } });
    expect(scene.moves).toEqual([move]);
    expect(scene.clicks.map((c) => c.cell)).toEqual([
      (9 - Number(move[1])) * 9 + move.charCodeAt(0) - 97,
      (9 - Number(move[3])) * 9 + move.charCodeAt(2) - 97,
    ]);
  });

  it('ignores clicks off the board, on the opponent and out of turn', async () => {
    const { call, scene } = client();
    const one = (x: number, y: number) => call('automation_send_message', { options: { ...target, x, y } });
    await one(5, 5); // off the board
    await one(60, 80); // a black rook, nothing picked up
    await one(60, 110); // between two points
    expect(scene.clicks.map((c) => c.cell)).toEqual([null, 0, null]);
    scene.setFen(START.replace(' w', ' b'));
    await call('automation_move_mouse_move', { options: { ...target, fromX: 60, fromY: 620, toX: 60, toY: 560, delay: 0 } });
    expect(scene.moves).toEqual([]);
  });

  it('answers with the scripted reply after the set captures, revealing hidden pieces', async () => {
    const { call, capture, connect, scene } = client({ fen: JIEQI, replies: ['b7b0'], reveals: ['p', 'c'], replyAfterCaptures: 1 });
    await connect();
    await call('automation_send_message_move', { options: { ...target, fromX: 60, fromY: 440, toX: 60, toY: 380, delay: 0 } });
    expect(scene.fen()).toBe('xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/P8/2X1X1X1X/1X5X1/9/XXXXKXXXX b');
    await capture();
    expect(scene.moves).toEqual(['a3a4']);
    const { fingerprint } = await capture();
    expect(scene.moves).toEqual(['a3a4', 'b7b0']);
    expect(scene.fen()).toBe('xxxxkxxxx/9/7x1/x1x1x1x1x/9/P8/2X1X1X1X/1X5X1/9/XcXXKXXXX w');
    expect((await call('detect_recognize_frame', { params: { ...target, fingerprint } })).fen.split(' ')[0]).toBe(scene.fen().split(' ')[0]);
  });

  it('answers image matching as scripted, then finds nothing', async () => {
    const fake = createFakeNative({ imageMatches: [{ found: true, matches: [{ x: 10, y: 20 }] }] });
    const match = () => fake.shell.invoke('automation_match_image', { options: { hwnd: 100, templateImages: [], schemeId: 'generic' } });
    expect(await match()).toEqual({ found: true, matches: [{ x: 10, y: 20 }] });
    expect(await match()).toEqual({ found: false, matches: [] });
  });
});
