// Beside the board in Chromium on FakeNative: the board previewing the analysis line under the
// pointer, and no opening book in a Jieqi game.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openPage, screenshot, useBrowser } from './harness.mjs';

const env = useBrowser();
const ENGINE = '/opt/engines/dravonix';
const FAKE = {
  executables: [ENGINE],
  engineProbes: { [ENGINE]: { name: 'Dravonix', protocol: 'uci', options: [] } },
  dialogs: { selectFile: [ENGINE], selectFiles: [], saveDialog: [] },
  engineReplies: {
    go: [
      'info depth 9 multipv 1 score cp 41 nodes 9000 time 50 pv h2e2C h9g7N b0c2R',
      'bestmove h2e2C ponder h9g7N',
    ],
  },
};

// Adds the engine through the 引擎 dialog and turns analysis mode on, until its line shows.
async function analysing(page) {
  await page.waitForSelector('[data-view="game"]');
  await page.evaluate((path) => window.tvFake.files.set(path, new Uint8Array(8)), ENGINE);
  await page.click('[data-menu="引擎"]');
  await page.click('[data-action="add-engine"]');
  await page.getByText('引擎"dravonix"已添加').waitFor();
  await page.keyboard.press('Escape');
  await page.locator('[data-dialog="engine-settings"]').waitFor({ state: 'hidden' });
  await page.waitForFunction(() => window.tvFake.calls.some(([name]) => name === 'engine_start'));
  await page.click('[data-setting="analysisMode"]');
  await page.waitForSelector('[data-list="analysis-lines"] li[data-line="1"]');
}

const boardPixels = (page) => page.$eval('[data-view="game"] canvas[data-board]', (c) => c.toDataURL());

describe('beside the board', () => {
  it('previews an analysis line on the board while the pointer rests on it', async () => {
    const { page, errors, close } = await openPage(env.browser, env.site.url, env.fakeNative, { fake: FAKE });
    await analysing(page);
    await page.mouse.move(5, 5);
    const before = await boardPixels(page);
    await page.hover('[data-list="analysis-lines"] li[data-line="1"]');
    const caption = page.locator('[data-text="pv-preview"]');
    await caption.waitFor();
    assert.equal(await caption.textContent(), '预览 暗二平五炮 暗8进7马 暗八进七车');
    await page.waitForFunction((shown) => document.querySelector('[data-view="game"] canvas[data-board]').toDataURL() !== shown, before);
    await screenshot(page, 'pv-preview');
    await page.mouse.move(5, 5);
    await caption.waitFor({ state: 'detached' });
    await page.waitForFunction((shown) => document.querySelector('[data-view="game"] canvas[data-board]').toDataURL() === shown, before);
    assert.deepEqual(errors, []);
    await close();
  });

  it('shows no book panel and asks no book in a Jieqi game', async () => {
    const { page, errors, doubles, close } = await openPage(env.browser, env.site.url, env.fakeNative, { fake: FAKE });
    await analysing(page);
    assert.equal(await page.locator('[data-panel="book"]').count(), 0);
    assert.equal(await page.locator('[data-menu="开局库"]').count(), 0);
    const books = await page.evaluate(() => window.tvFake.calls.filter(([name]) => name.startsWith('book_')).map(([name]) => name));
    assert.deepEqual(books, []);
    assert.ok(!doubles.seen.some((request) => request.url.includes('chessdb')));
    await screenshot(page, 'game-view-jieqi-no-books');
    assert.deepEqual(errors, []);
    await close();
  });
});
