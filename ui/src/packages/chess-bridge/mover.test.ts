import { describe, expect, it, vi } from 'vitest';
import { CoordManager } from './coord-manager';
import { Mover } from './mover';

const BOARD = { left: 60, top: 80, gridWidth: 60, gridHeight: 56 };
const target = { hwnd: 100, title: '天天象棋', className: 'GameClient' };

function rig(frame = { width: 1250, height: 1000, offsetX: 8, offsetY: 31 } as { width: number; height: number; offsetX: number; offsetY: number } | null) {
  const sent: [string, Record<string, unknown>][] = [];
  const answer = (name: string, value: unknown = { ok: true }) => vi.fn(async (options: Record<string, unknown>) => (sent.push([name, options]), value));
  const matches: { found: boolean; matches: { x: number; y: number }[] }[] = [];
  const automation = {
    moveMouseMove: answer('automation_move_mouse_move'),
    sendMessageMove: answer('automation_send_message_move'),
    moveMouseClick: answer('automation_move_mouse_click'),
    sendMessage: answer('automation_send_message'),
    matchImage: vi.fn(async (options: Record<string, unknown>) => (sent.push(['automation_match_image', options]), matches.shift() ?? { found: false, matches: [] })),
  };
  const coords = new CoordManager();
  coords.updateBoard(BOARD);
  const lines: string[] = [];
  const log = (...a: unknown[]) => lines.push(a.join(' '));
  const mover = new Mover({ target, automation: automation as never, coordManager: coords, frameInfo: () => frame, logger: { info: log, warn: log, error: log } });
  return { mover, coords, sent, matches, lines };
}

describe('board points to window points', () => {
  it.each([
    ['red', false, [{ x: 60, y: 9 * 56 + 80 }, { x: 60, y: 8 * 56 + 80 }]],
    ['black', true, [{ x: 8 * 60 + 60, y: 80 }, { x: 8 * 60 + 60, y: 56 + 80 }]],
  ])('"a0a1" in %s view', (_, black, points) => {
    const coords = new CoordManager();
    coords.updateBoard(BOARD);
    coords.setBlackView(black);
    const [from, to] = CoordManager.movePoints('a0a1');
    expect([coords.gridToScreen(from.col, from.row), coords.gridToScreen(to.col, to.row)]).toEqual(points);
  });

  it.each([
    ['no board', () => new CoordManager().gridToScreen(0, 0), '棋盘未就绪，无法转换坐标'],
    ['a move of one square', () => CoordManager.movePoints('a0'), '非法iccs坐标格式'],
    ['a square off the board', () => CoordManager.movePoints('j0a1'), '非法iccs坐标格式'],
  ])('fails with %s', (_, work, message) => {
    expect(work).toThrow(message);
  });
});

describe('playing a move', () => {
  it.each([
    ['send_message', 'automation_send_message_move'],
    [undefined, 'automation_send_message_move'],
    ['simulation_click', 'automation_move_mouse_move'],
  ])('in mode %s by %s, with the delay and a log line', async (interactMode, command) => {
    const r = rig();
    await r.mover.move('h2e2', { interactMode, moveDelay: 120 });
    expect(r.sent).toEqual([[command, { ...target, fromX: 480, fromY: 472, toX: 300, toY: 472, delay: 120 }]]);
    expect(r.lines).toEqual(['[Mover] h2e2 格(7,7)→(4,7) 屏(480,472)→(300,472) 视角=红 盘[left=60 top=80 grid=60x56] 延迟=120ms']);
  });

  it('fails without a board and with a board that gives no point', async () => {
    const r = rig();
    r.coords.updateBoard(null);
    await expect(r.mover.move('h2e2', {})).rejects.toThrow('棋盘未就绪，无法转换坐标');
    r.coords.updateBoard({ left: 60, top: 80 } as never);
    await expect(r.mover.move('h2e2', {})).rejects.toThrow('坐标转换失败');
  });
});

describe('extra clicks', () => {
  it('scales a fixed point from its base size and takes off the client offset', async () => {
    const r = rig();
    expect(await r.mover.appendClick({ name: '确定', x: 400, y: 300, baseWidth: 1000, baseHeight: 800 }, {})).toBe(true);
    expect(r.sent).toEqual([['automation_send_message', { ...target, x: Math.round(400 * 1.25) - 8, y: Math.round(300 * 1.25) - 31 }]]);
  });

  it('needs a frame for a fixed point', async () => {
    await expect(rig(null).mover.appendClick({ name: '', x: 1, y: 1, baseWidth: 0, baseHeight: 0 }, {})).rejects.toThrow('暂无画面帧信息，无法执行追加点击');
  });

  it('finds an image point in its region and clicks the first match, or skips it', async () => {
    const r = rig();
    const point = { name: '确定', x: 10, y: 20, w: 30, h: 40, baseWidth: 0, baseHeight: 800, png: 'iVBOR' };
    expect(await r.mover.appendClick(point, { interactMode: 'simulation_click' })).toBe(false);
    expect(r.lines).toEqual(['追加点击「确定」未匹配到目标，跳过']);
    r.matches.push({ found: true, matches: [{ x: 70, y: 90 }, { x: 1, y: 1 }] });
    expect(await r.mover.appendClick(point, { interactMode: 'simulation_click' })).toBe(true);
    expect(r.sent[0]).toEqual(['automation_match_image', {
      ...target, templateImages: [{ name: '确定', base64: 'iVBOR', region: { x: 10, y: 20, w: 30, h: 40, baseWidth: 1250, baseHeight: 800 } }],
      schemeId: 'click:确定|10,20,30,40|5',
    }]);
    expect(r.sent[2]).toEqual(['automation_move_mouse_click', { ...target, x: 70, y: 90 }]);
  });
});
