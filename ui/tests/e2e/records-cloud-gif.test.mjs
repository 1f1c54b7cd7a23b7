// The 棋谱 menu's 云棋谱 dialog and GIF export in Chromium: a cloud record chosen and loaded into the
// board, then the game written as a GIF and read back frame by frame.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { menuItem, openPage, screenshot, useBrowser } from './harness.mjs';

const env = useBrowser();
const JIEQI_FEN = 'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2A2C2P5N2B2r2a2c2p5n2b2 - 0 1';
const RESULTS = ['红先胜', '红先负', '红先和', ''];
const world = {
  records: Array.from({ length: 30 }, (_, i) => ({
    manualName: i === 29 ? '揭棋·中炮开局' : `云端对局 ${i + 1}`, sectionName: i % 2 ? '比赛' : '练习',
    createdAt: `2026-${String((i % 12) + 1).padStart(2, '0')}-${String((i % 28) + 1).padStart(2, '0')}T${String(i % 24).padStart(2, '0')}:00:00Z`,
    fen: JIEQI_FEN, moves: 'h2e2h7e7b0c2', metadata: { Result: RESULTS[i % 4] },
  })),
};

// Logical size, and per image its delay in hundredths of a second, walking the GIF's blocks.
function readGif(bytes) {
  assert.equal(String.fromCharCode(...bytes.slice(0, 6)), 'GIF89a');
  const width = bytes[6] | (bytes[7] << 8);
  const height = bytes[8] | (bytes[9] << 8);
  let at = 13 + (bytes[10] & 0x80 ? 3 << ((bytes[10] & 7) + 1) : 0);
  const skipSubBlocks = () => {
    while (bytes[at]) at += bytes[at] + 1;
    at++;
  };
  const delays = [];
  let delay = null;
  while (bytes[at] !== 0x3b) {
    if (bytes[at] === 0x21) {
      if (bytes[at + 1] === 0xf9) delay = bytes[at + 4] | (bytes[at + 5] << 8);
      at += 2;
      skipSubBlocks();
    } else if (bytes[at] === 0x2c) {
      const packed = bytes[at + 9];
      at += 10 + (packed & 0x80 ? 3 << ((packed & 7) + 1) : 0) + 1;
      skipSubBlocks();
      delays.push(delay);
    } else {
      throw new Error(`unexpected block ${bytes[at]} at ${at}`);
    }
  }
  return { width, height, delays };
}

describe('cloud records and GIF export', () => {
  it('loads a cloud record into the board and exports its game as a GIF', async () => {
    const fake = { dialogs: { selectFile: [], selectFiles: [], saveDialog: ['/棋谱/揭棋.gif'] } };
    const { page, errors, doubles, close } = await openPage(env.browser, env.site.url, `window.tvFakeScript = ${JSON.stringify(fake)};\n${env.fakeNative}`, { world });
    await page.waitForSelector('[data-view="game"] canvas[data-board]');
    await menuItem(page, '棋谱', '云棋谱');
    await page.waitForSelector('[data-dialog="cloud-records"] [data-record]');
    assert.equal(await page.locator('[data-record]').count(), 24);
    assert.match(await page.locator('[data-action="load-more"]').textContent(), /加载更多（24\/30）/);
    await screenshot(page, 'cloud-records');
    const asked = doubles.seen.filter((r) => r.url === '/api/chess-manuals');
    assert.deepEqual([asked.length, asked[0].params['pagination[pageSize]'], asked[0].params.sort], [1, '24', 'createdAt:desc']);

    await page.click('[data-record]:has-text("揭棋·中炮开局")');
    await page.waitForSelector('[data-dialog="cloud-records"]', { state: 'detached' });
    await page.waitForSelector('.t-message:has-text("棋谱已加载")');

    await menuItem(page, '棋谱', '导出 GIF');
    await page.waitForFunction(() => window.tvFake.files.has('/棋谱/揭棋.gif'), null, { timeout: 20000 });
    const [save, bytes] = await page.evaluate(() => [
      window.tvFake.calls.find(([n]) => n === 'dialog_show_save_dialog')[1].options,
      Array.from(window.tvFake.files.get('/棋谱/揭棋.gif')),
    ]);
    assert.equal(save.title, '导出 GIF 动图');
    assert.match(save.defaultPath, /^TV_\d{8}_\d{6}\.gif$/);
    assert.deepEqual(save.filters, [{ name: 'GIF 动图', extensions: ['gif'] }]);
    const gif = readGif(Uint8Array.from(bytes));
    assert.equal(gif.width, 400);
    assert.ok(gif.height > 400 && gif.height < 460, `height ${gif.height}`);
    // The start and three moves: 700 ms each, the last 2000 ms.
    assert.deepEqual(gif.delays, [70, 70, 70, 200]);
    await page.waitForSelector('.t-message:has-text("GIF 动图已导出")');
    assert.deepEqual(errors, []);
    await close();
  });
});
