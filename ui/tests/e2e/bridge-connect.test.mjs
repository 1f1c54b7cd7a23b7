// Connecting the board bridge in Chromium on FakeNative's game client: found by pointing at it,
// the status notice, a move followed, the game stored after disconnecting; the background offer.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { menuItem, openPage, screenshot, useBrowser } from './harness.mjs';

const env = useBrowser();
const JIEQI = 'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w';
const client = { hwnd: 100, title: '天天象棋', className: 'Game', fen: JIEQI, reveals: ['p'] };
// The Jieqi window's default size.
const DEFAULT_SIZE = { width: 916, height: 668 };

// What covers or cuts off a part of the game view: the bridge's notice outside the status line, a
// move list shorter than five moves, a part of the side panel beyond its bottom, a notice over the
// title bar or the side panel, more than two notices at once.
const LAYOUT_FAULTS = () => {
  const box = (e) => e.getBoundingClientRect();
  const [status, side, moves, title] = ['[data-panel="status"]', '.side-panel', '[data-panel="moves"]', '.title-bar'].map((css) => box(document.querySelector(css)));
  const faults = [];
  for (const notice of document.querySelectorAll('[data-notice]')) {
    const n = box(notice);
    if (n.top < status.top || n.bottom > status.bottom || n.right > status.right) faults.push('notice outside the status line');
  }
  if (moves.height < 5 * 24) faults.push(`move list ${moves.height} px`);
  for (const part of document.querySelector('.side-panel').children) {
    if (box(part).bottom > side.bottom + 0.5) faults.push(`${part.className} cut off`);
  }
  const toasts = [...document.querySelectorAll('.t-message')].filter((t) => t.checkVisibility()).map(box);
  if (toasts.length > 2) faults.push(`${toasts.length} notices`);
  for (const t of toasts) {
    if (t.top < title.bottom) faults.push('notice over the title bar');
    if (t.right > side.left) faults.push('notice over the side panel');
  }
  return faults;
};

describe('bridge connection', () => {
  it('connects to the window pointed at, follows a move and stores the game after disconnecting', async () => {
    const { page, errors, close } = await openPage(env.browser, env.site.url, env.fakeNative, { fake: { gameClients: [client] } });
    await page.waitForSelector('[data-view="game"]');
    await page.evaluate(() => (window.tvFake.scenes.get(100).script.noBoard = true));
    await page.click('[data-action="connect"]');
    await page.waitForSelector('[data-action="connect"]:has-text("停止查找")');
    await screenshot(page, 'bridge-searching');
    await page.evaluate(() => {
      window.tvFake.scenes.get(100).script.noBoard = false;
      window.tvFake.script.windowAtMouse = { hwnd: 100, title: '天天象棋', className: 'Game', isSelf: false, isDialog: false };
    });
    await page.waitForSelector('[data-notice="status"]:has-text("天天象棋 · 连线中")');
    assert.equal(await page.textContent('[data-part="bridge-window"]'), '天天象棋');
    await screenshot(page, 'bridge-status-notice');
    await page.click('[data-action="board-picker"]');
    await page.waitForSelector('[data-part="board-choice"]');
    await screenshot(page, 'board-picker');
    await page.click('[data-part="board-choice"]');
    // Choosing the board reconnects; the move is played once the new bridge has seen the board.
    await page.waitForFunction(() => window.tvFake.calls.filter(([n]) => n === 'wgc_session_acquire').length === 2);
    await page.waitForTimeout(2000);
    await page.evaluate(() => window.tvFake.scenes.get(100).play('a3a4'));
    // The bridge's game is the one the view shows.
    await page.waitForSelector('[data-panel="moves"] [data-ply="1"]');
    await page.click('[data-action="connect"]');
    await page.waitForSelector('.t-message:has-text("已断开连线")');
    await page.waitForFunction(() => window.tvFake.parts.manual.manuals.length === 1);
    const [record] = await page.evaluate(() => window.tvFake.parts.manual.manuals);
    assert.match(record.name, /^TV_\d{8}_\d{6}$/);
    assert.equal(await page.locator('[data-notice="status"]').count(), 0);
    assert.deepEqual(errors.filter((e) => e.includes('连线失败')), []);
    await close();
  });

  it('covers and cuts off nothing of the connected view at the window\'s default size', async () => {
    const { page, close } = await openPage(env.browser, env.site.url, env.fakeNative, { fake: { gameClients: [client] }, viewport: DEFAULT_SIZE });
    await page.waitForSelector('[data-notice="discover"]');
    assert.deepEqual(await page.evaluate(LAYOUT_FAULTS), []);
    await page.click('[data-action="notice-connect"]');
    await page.waitForSelector('[data-notice="status"]:has-text("天天象棋 · 连线中")');
    await page.waitForSelector('.t-message:has-text("已连接窗口「天天象棋」")');
    for (let i = 0; i < 3; i++) await menuItem(page, '局面', '复制 FEN');
    await page.waitForFunction(() => document.querySelectorAll('.t-message').length >= 3);
    assert.deepEqual(await page.evaluate(LAYOUT_FAULTS), []);
    await screenshot(page, 'bridge-connected-default-size');
    await close();
  });

  it('offers the game windows found in the background as a wall of icons', async () => {
    const windows = [{ hwnd: 101, title: 'QQ象棋', className: 'Other' }];
    const { page, close } = await openPage(env.browser, env.site.url, env.fakeNative, { fake: { gameClients: [client], windows } });
    await page.waitForSelector('[data-notice="discover"]');
    assert.equal(await page.locator('[data-part="found-window"]').count(), 2);
    await screenshot(page, 'bridge-discovery');
    await page.click('[data-part="found-window"]:has-text("天天象棋")');
    await page.waitForSelector('[data-notice="status"]:has-text("天天象棋 · 连线中")');
    await close();
  });
});
