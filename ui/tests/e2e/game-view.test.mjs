// The game view in Chromium on FakeNative, used as a person would: clicks on the board, the pool
// panel, the 局面 menu, the board's context menu, the board editor and the help menu.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { menuItem, openPage, screenshot, useBrowser } from './harness.mjs';

const env = useBrowser();
const SKINS = JSON.parse(readFileSync(new URL('../../src/packages/chess-ui/skins.json', import.meta.url), 'utf8'));

// The page with its game view drawn; `script` is FakeNative's script.
async function gamePage(script = {}) {
  const opened = await openPage(env.browser, env.site.url, `window.tvFakeScript = ${JSON.stringify(script)};\n${env.fakeNative}`);
  await opened.page.waitForSelector('[data-view="game"] canvas[data-board]');
  await opened.page.waitForFunction(() => document.querySelector('canvas[data-board]').getBoundingClientRect().width > 100);
  // Every board and piece image in place before the first look.
  await opened.page.waitForTimeout(300);
  return opened;
}

// The page point of a square's grid point ("a0" .. "i9"), with red at the bottom unless flipped.
async function squarePoint(page, square, flipped = false) {
  return page.evaluate(([sq, flip]) => {
    const canvas = document.querySelector('canvas[data-board]');
    const rect = canvas.getBoundingClientRect();
    const skin = { offsetX: 33, offsetY: 33, grid: 53.7, width: 496, height: 549 };
    const file = sq.charCodeAt(0) - 97;
    const rank = Number(sq[1]);
    const col = flip ? 8 - file : file;
    const row = flip ? rank : 9 - rank;
    const scale = rect.width / skin.width;
    return { x: rect.left + (skin.offsetX + col * skin.grid) * scale, y: rect.top + (skin.offsetY + row * skin.grid) * scale };
  }, [square, flipped]);
}

async function clickSquare(page, square, options) {
  const p = await squarePoint(page, square);
  await page.mouse.click(p.x, p.y, options);
}

const store = (page, name, body) => page.evaluate(([n, b]) => {
  const pinia = document.querySelector('#app').__vue_app__.config.globalProperties.$pinia;
  return new Function('store', b)(pinia._s.get(n));
}, [name, body]);

describe('game view', () => {
  it('shows the Jieqi start, plays a clicked move with its sound and lists it', async () => {
    const { page, errors, close } = await gamePage();
    assert.equal(await page.locator('[data-panel="status"] .state').textContent(), '红方走棋');
    await screenshot(page, 'jieqi-start');
    await page.evaluate(() => {
      window.soundsStarted = 0;
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function (...args) {
        window.soundsStarted++;
        return start.apply(this, args);
      };
    });
    await clickSquare(page, 'h2');
    await clickSquare(page, 'e2');
    await page.waitForSelector('[data-panel="moves"] [data-ply="1"]');
    assert.match(await page.locator('[data-ply="1"]').textContent(), /^暗二平五./);
    assert.equal(await page.locator('[data-panel="status"] .state').textContent(), '黑方走棋');
    await page.waitForFunction(() => window.soundsStarted >= 2);
    assert.deepEqual(errors, []);
    await close();
  });

  it('an illegal click shows its text and moves nothing', async () => {
    const { page, close } = await gamePage();
    await clickSquare(page, 'b0');
    await clickSquare(page, 'b5');
    await page.waitForSelector('.t-message:has-text("走棋失败，无效的着法")');
    assert.equal(await page.locator('[data-status-message]').textContent(), '走棋失败，无效的着法');
    assert.equal(await page.locator('[data-ply]').count(), 0);
    await close();
  });

  it('corrects the pool with plus and minus, within 0 and the full pool, and draws the arrows', async () => {
    const { page, close } = await gamePage();
    const count = (letter) => page.locator(`[data-pool="${letter}"] .count`).textContent();
    assert.equal(await page.locator('.side-panel [data-pool="R"] [data-step="1"]').isDisabled(), true);
    await page.click('[data-pool="R"] [data-step="-1"]');
    await page.click('[data-pool="R"] [data-step="-1"]');
    assert.equal(await count('R'), '0');
    assert.equal(await page.locator('[data-pool="R"] [data-step="-1"]').isDisabled(), true);
    await page.click('[data-pool="R"] [data-step="1"]');
    assert.equal(await count('R'), '1');
    assert.equal(await store(page, 'game', 'return store.fen.split(" ")[2]'), 'R1A2C2P5N2B2r2a2c2p5n2b2');
    await store(page, 'settings', 'store.gameSettings.knightArrowElbow = true');
    await store(page, 'game', `store.setArrows([
      { from: 82, to: 65, side: 'w', label: '1' }, { from: 70, to: 67, side: 'w', label: '2' },
      { from: 88, to: 69, side: 'w', label: '3' }, { from: 10, to: 13, side: 'b' }])`);
    await page.waitForTimeout(200);
    await screenshot(page, 'arrows-and-pool');
    await close();
  });

  it('opens the board menu on a right click and copies the FEN', async () => {
    const { page, close } = await gamePage();
    await clickSquare(page, 'e4', { button: 'right' });
    await page.waitForSelector('[data-menu="board"]');
    assert.deepEqual(await page.locator('[data-menu="board"] li').allTextContents(),
      ['编辑局面', '交换行棋方', '翻转棋盘', '复制 FEN', '粘贴', '复制棋盘图片']);
    await screenshot(page, 'board-menu');
    await page.click('[data-item="复制 FEN"]');
    await page.waitForSelector('.t-message:has-text("局面 FEN 已复制")');
    const copied = await page.evaluate(() => window.tvFake.shell.invoke('plugin:clipboard-manager|read_text'));
    assert.equal(copied, 'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2A2C2P5N2B2r2a2c2p5n2b2 - 0 1');
    assert.equal(await page.locator('[data-menu="board"]').count(), 0);
    // A FEN pasted back with its quotes becomes the position; a text that is no position is refused.
    for (const [text, said] of [['"4k4/9/9/9/9/9/9/9/4p4/3K5 w - - 0 1"', '局面已粘贴'], ['4k4/9 w', '剪贴板没有可粘贴内容']]) {
      await page.evaluate((t) => window.tvFake.shell.invoke('plugin:clipboard-manager|write_text', { text: t }), text);
      await clickSquare(page, 'e4', { button: 'right' });
      await page.click('[data-item="粘贴"]');
      await page.waitForSelector(`.t-message:has-text("${said}")`);
    }
    assert.equal(await store(page, 'game', 'return store.fen'), '4k4/9/9/9/9/9/9/9/4p4/3K5 w - - 0 1');
    await close();
  });

  it('the 局面 menu flips, swaps the side, copies and exports the board picture', async () => {
    const { page, errors, close } = await gamePage({ dialogs: { selectFile: [], selectFiles: [], saveDialog: ['/图片/局面.png'] } });
    assert.deepEqual(await (async () => {
      await page.click('[data-menu="局面"]');
      await page.waitForSelector('.t-dropdown__item:visible');
      return page.locator('.t-dropdown__item').allTextContents();
    })(), ['新建局面', '编辑局面', '翻转棋盘', '交换行棋方', '复制 FEN', '粘贴 FEN / 棋谱 / 图片', '复制棋盘图片', '导入图片', '导出棋盘图片']);
    await page.click('[data-menu="局面"]');
    await page.waitForFunction(() => ![...document.querySelectorAll('.t-dropdown__item')].some((e) => e.checkVisibility()));
    await menuItem(page, '局面', '翻转棋盘');
    assert.equal(await store(page, 'game', 'return store.flipped'), true);
    await menuItem(page, '局面', '交换行棋方');
    assert.equal(await page.locator('[data-panel="status"] .state').textContent(), '黑方走棋');
    await menuItem(page, '局面', '复制棋盘图片');
    await page.waitForSelector('.t-message:has-text("棋盘图片已复制")');
    const image = await page.evaluate(async () => {
      const i = await window.tvFake.shell.invoke('plugin:clipboard-manager|read_image');
      return { width: i.width, height: i.height, length: i.rgba.length };
    });
    assert.ok(image.width > 400);
    assert.equal(image.length, image.width * image.height * 4);
    await menuItem(page, '局面', '导出棋盘图片');
    await page.waitForSelector('.t-message:has-text("棋盘图片已导出")');
    const [save, write] = await page.evaluate(() => [
      window.tvFake.calls.find(([n]) => n === 'dialog_show_save_dialog')[1],
      window.tvFake.calls.find(([n]) => n === 'file_write_binary_file')[1],
    ]);
    assert.match(save.options.defaultPath, /^棋局_\d{13}\.png$/);
    assert.equal(write.path, '/图片/局面.png');
    assert.ok(write.base64Data.startsWith('iVBORw0KGgo'));
    assert.equal(await page.locator('[data-menu="开局库"]').count(), 0);
    assert.deepEqual(errors, []);
    await close();
  });

  it('the board editor sets up a position and refuses an invalid one with its reason', async () => {
    const { page, close } = await gamePage();
    await menuItem(page, '局面', '编辑局面');
    await page.waitForSelector('[data-dialog="editor"] canvas');
    await page.waitForTimeout(300);
    await screenshot(page, 'board-editor');
    const editorPoint = (sq) => page.evaluate((s) => {
      const rect = document.querySelector('[data-dialog="editor"] canvas').getBoundingClientRect();
      const scale = rect.width / 496;
      const file = s.charCodeAt(0) - 97, rank = Number(s[1]);
      return { x: rect.left + (33 + file * 53.7) * scale, y: rect.top + (33 + (9 - rank) * 53.7) * scale };
    }, sq);
    const place = async (piece, sq) => {
      await page.click(`[data-piece="${piece}"]`);
      const p = await editorPoint(sq);
      await page.mouse.click(p.x, p.y);
    };
    const refusal = async () => {
      await page.click('[data-editor="confirm"]');
      await page.waitForSelector('[data-editor-error]');
      return page.locator('[data-editor-error]').textContent();
    };
    await page.click('button:has-text("清空棋盘")');
    assert.equal(await refusal(), '双方将帅对视，局面非法');
    await place('R', 'e5');
    assert.equal(await refusal(), '黑方正被将军，轮到红方走棋的局面不成立');
    await place('p', 'e5');
    await page.click('[data-editor="confirm"]');
    await page.waitForSelector('[data-dialog="editor"]', { state: 'detached' });
    assert.equal(await store(page, 'game', 'return store.fen'), '4k4/9/9/9/4p4/9/9/9/9/4K4 w - - 0 1');
    await close();
  });

  it('the help menu opens the documentation in the browser and only a web address of the group', async () => {
    for (const [url, opened] of [['https://qm.qq.com/q/abc', true], ['file:///etc/passwd', false]]) {
      const { page, close } = await gamePage();
      await page.route('**/api/sys-config*', (route) => route.fulfill({
        json: { data: { developerWechat: 'tolvane-dev', qqGroup: '123456', qqGroupUrl: url } },
      }));
      await page.click('[data-menu="帮助"]');
      await page.waitForSelector('.t-dropdown__item:has-text("加入用户群")');
      assert.deepEqual(await page.locator('.t-dropdown__item:visible').allTextContents(), ['在线文档', '新手引导', '检查更新', '复制开发者联系方式', '加入用户群']);
      await page.click('.t-dropdown__item:has-text("加入用户群")');
      await page.waitForFunction(() => ![...document.querySelectorAll('.t-dropdown__item')].some((e) => e.checkVisibility()));
      await page.waitForTimeout(200);
      const urls = await page.evaluate(() => window.tvFake.calls.filter(([n]) => n === 'os_open_external').map(([, a]) => a.url));
      assert.deepEqual(urls, opened ? [url] : []);
      if (opened) {
        await menuItem(page, '帮助', '复制开发者联系方式');
        await page.waitForSelector('.t-message:has-text("tolvane-dev")');
        await menuItem(page, '帮助', '在线文档');
        await page.waitForSelector('[data-dialog="help"]');
        await screenshot(page, 'help');
        await page.click('[data-help="open"]');
        await page.waitForFunction(() => window.tvFake.calls.filter(([n]) => n === 'os_open_external').length === 2);
      }
      await close();
    }
  });

  it('draws every board skin with its piece skin', async () => {
    const { page, errors, close } = await gamePage();
    const warnings = [];
    page.on('console', (m) => m.type() === 'warning' && warnings.push(m.text()));
    // Every piece face up, so that the piece skin shows.
    await store(page, 'game', `store.start('rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1')`);
    for (const [n, board] of SKINS.boards.entries()) {
      const piece = SKINS.pieces[n];
      await store(page, 'settings', `store.gameSettings.boardSkin = ${JSON.stringify(board.name)}; store.gameSettings.pieceSkin = ${JSON.stringify(piece.name)}`);
      await page.waitForTimeout(250);
      if (process.env.TV_SCREENSHOTS) {
        await page.locator('.board-area canvas[data-board]').screenshot({ path: join(process.env.TV_SCREENSHOTS, `skin-${n}-${board.title}-${piece.title}.png`) });
      }
    }
    assert.deepEqual(warnings.filter((w) => /skin|皮肤/.test(w)), []);
    assert.deepEqual(errors, []);
    await close();
  });
});
