// Float mode in Chromium on FakeNative: the page asks the window for the float sizes, shows the
// float layout with and without the board, and returns to the normal size.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openPage, screenshot, useBrowser } from './harness.mjs';

const env = useBrowser();

const sizes = (page) => page.evaluate(() => window.tvFake.calls.filter(([n]) => n === 'os_set_window_size').map(([, a]) => a));
const sizeCount = (page, n) => page.waitForFunction((count) => window.tvFake.calls.filter(([c]) => c === 'os_set_window_size').length === count, n);
// The browser's window follows the size the page set, as the desktop window does.
async function follow(page) {
  const [last] = (await sizes(page)).slice(-1);
  await page.setViewportSize(last);
  await page.waitForTimeout(250);
}

describe('float mode', () => {
  it('enters at the saved float width with the board, hides the board and leaves at the saved normal size', async () => {
    const script = { windowSize: { width: 916, height: 668 }, floatWidth: 360 };
    const { page, errors, close } = await openPage(env.browser, env.site.url, `window.tvFakeScript = ${JSON.stringify(script)};\n${env.fakeNative}`);
    await page.waitForSelector('[data-view="game"] canvas[data-board]');
    await sizeCount(page, 1);
    assert.equal(await page.locator('[data-action="float"]').getAttribute('title'), '进入悬浮窗');
    await page.click('[data-action="float"]');
    await page.waitForSelector('[data-float="toolbar"]');
    await sizeCount(page, 2);
    assert.deepEqual((await sizes(page)).at(-1), { width: 360, height: 36 + 28 + 38 + 396 });
    assert.equal(await page.locator('[data-action="float"]').getAttribute('title'), '退出悬浮窗');
    await follow(page);
    const board = await page.locator('canvas[data-board]').boundingBox();
    // The board fills its 360 × 396 box as far as the skin's own shape allows.
    assert.ok(board.width <= 360 && board.width > 350 && Math.abs(board.height - 396) <= 1, JSON.stringify(board));
    await screenshot(page, 'float-with-board');
    await page.click('[data-float-action="board"]');
    await sizeCount(page, 3);
    assert.deepEqual((await sizes(page)).at(-1), { width: 360, height: 102 });
    await follow(page);
    await screenshot(page, 'float-without-board');
    await page.click('[data-float-action="leave"]');
    await page.waitForSelector('[data-float="toolbar"]', { state: 'detached' });
    await sizeCount(page, 4);
    assert.deepEqual((await sizes(page)).at(-1), { width: 916, height: 668 });
    const saved = await page.evaluate(() => window.tvFake.calls.filter(([n]) => n === 'os_save_window_state').map(([, a]) => a));
    assert.deepEqual(saved, [
      { floatMode: true, floatBoardVisible: true, chromeHeight: 102 },
      { floatMode: true, floatBoardVisible: false, chromeHeight: 0 },
      { floatMode: false, floatBoardVisible: false, chromeHeight: 0 },
    ]);
    assert.deepEqual(errors, []);
    await close();
  });
});
