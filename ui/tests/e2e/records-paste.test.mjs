// Pasting onto the board and rating the moves in Chromium on FakeNative: a board picture from the
// clipboard recognised, a record pasted as PGN, and its moves rated by a scripted engine, the
// badges shown in the move list.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { menuItem, openPage, screenshot, useBrowser } from './harness.mjs';

const env = useBrowser();
const ENGINE = '/opt/engines/dravonix';
const ENDGAME = '4k4/9/9/9/9/9/9/9/4p4/3K5 w - - 0 1';
const START = 'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2A2C2P5N2B2r2a2c2p5n2b2 - 0 1';
const PGN = `[FEN "${START}"]\n[Title "粘贴的揭棋"]\n1. h2e2 h7e7\n2. b0c2 b9c7\n`;
const GO = 'go depth 18 movetime 1000';
const answer = (move, score) => [`info depth 18 score cp ${score} nodes 900 time 30 pv ${move}`, `bestmove ${move}`];
const FAKE = {
  executables: [ENGINE],
  boardPictures: [{ fen: ENDGAME }],
  // The engine likes h2e2 in every position; the other moves score as listed.
  engineReplies: {
    [GO]: answer('h2e2', 30),
    [`${GO} searchmoves h7e7`]: answer('h7e7', -500),
    [`${GO} searchmoves b0c2`]: answer('b0c2', 25),
    [`${GO} searchmoves b9c7`]: answer('b9c7', -60),
  },
};
// The engine already chosen for the Jieqi variant.
const REGISTERED = `
window.tvFake.files.set(${JSON.stringify(ENGINE)}, new Uint8Array(8));
window.tvFake.parts.engine.push({ engineId: 'e1', comm: 'process', name: 'dravonix', path: ${JSON.stringify(ENGINE)}, variant: 'jieqi', protocol: 'uci' });
window.tvFake.parts.setting.engine = { activeEngineId: '', activeEngineIdJieqi: 'e1' };`;

const store = (page, name, body) => page.evaluate(([n, b]) => {
  const pinia = document.querySelector('#app').__vue_app__.config.globalProperties.$pinia;
  return new Function('store', b)(pinia._s.get(n));
}, [name, body]);

async function paste(page, said) {
  await menuItem(page, '局面', '粘贴 FEN / 棋谱 / 图片');
  await page.waitForSelector(`.t-message:has-text("${said}")`);
}

describe('paste and rating', () => {
  it('recognises a pasted board picture, loads a pasted record and shows the badges of its rated moves', async () => {
    const { page, errors, close } = await openPage(env.browser, env.site.url, `${env.fakeNative}\n${REGISTERED}`, { fake: FAKE });
    await page.waitForSelector('[data-view="game"] canvas[data-board]');
    await page.waitForFunction(() => window.tvFake.calls.some(([name]) => name === 'engine_start'));

    // A 2 × 2 picture on the clipboard goes to the recognition service as a JPEG.
    await page.evaluate(() => window.tvFake.shell.invoke('plugin:clipboard-manager|write_image', {
      image: { width: 2, height: 2, rgba: [255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255] },
    }));
    await paste(page, '局面识别成功');
    const sent = await page.evaluate(() => window.tvFake.calls.find(([name]) => name === 'detect_detect_board')[1].image);
    assert.deepEqual(sent.slice(0, 2), [0xff, 0xd8]);
    assert.equal(await store(page, 'game', 'return store.fen'), ENDGAME);
    await page.waitForTimeout(200);
    await screenshot(page, 'paste-board-picture');

    await page.evaluate((text) => window.tvFake.shell.invoke('plugin:clipboard-manager|write_text', { text }), PGN);
    await paste(page, '棋谱已加载');
    await page.click('[data-rating-action="start"]');
    await page.waitForSelector('[data-rating="accuracy"]');
    const badges = await page.$$eval('[data-panel="moves"] .badge', (items) => items.map((b) => `${b.dataset.rating}:${b.textContent}`));
    assert.deepEqual(badges, ['best:★', 'blunder:败', 'excellent:优', 'inaccuracy:差']);
    assert.match(await page.locator('[data-rating="accuracy"]').textContent(), /准确率 红 \d+\.\d · 黑 \d+\.\d/);
    const goes = await page.evaluate(() => window.tvFake.calls.filter(([n, a]) => n === 'engine_send' && a.command.startsWith('go ')).length);
    assert.equal(goes, 7);
    await screenshot(page, 'rating-badges');
    assert.deepEqual(errors, []);
    await close();
  });
});
