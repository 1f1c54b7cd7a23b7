// 棋谱列表 in Chromium on FakeNative: stored records with their covers, a preview, one opened into
// the board and one deleted.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openPage, screenshot, useBrowser } from './harness.mjs';

const env = useBrowser();
const JIEQI_START = 'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2A2C2P5N2B2r2a2c2p5n2b2 - 0 1';

// A stored record of the moves from the Jieqi start, as the record commands keep it.
function stored(manualId, name, moves, metadata, fen = JIEQI_START) {
  const nodes = { root: { moveNodeId: 'root', notation: null, children: [], comment: '', parentMoveNodeId: null } };
  let parent = 'root';
  moves.forEach((notation, i) => {
    const id = `m${i + 1}`;
    nodes[parent].children.push(id);
    nodes[id] = { moveNodeId: id, notation, children: [], comment: '', parentMoveNodeId: parent };
    parent = id;
  });
  return { manualId, name, fen, moveTree: { rootId: 'root', initialFen: fen, nodes }, metadata };
}

const RECORDS = [
  stored('bridge-1', 'TV_20261231_093000', ['h2e2', 'h7e7', 'b0c2'], { Mode: 'bridge', Title: 'TV_20261231_093000' }),
  stored('final-1', '全国揭棋锦标赛决赛第一局', ['h2e2', 'b9c7'], {
    Title: '全国揭棋锦标赛决赛第一局', Opening: '中炮对屏风马', WhitePlayer: '王天一', BlackPlayer: '郑惟桐',
    Result: '红先胜', MoveCount: '2', EventRound: '1', Source: '东萍象棋网', Event: '全国揭棋锦标赛',
  }),
  stored('broken-1', '坏局面', [], { Result: '2' }, '4k4/9 w'),
];

async function listPage() {
  const script = `window.tvFakeScript = {};\n${env.fakeNative}\nwindow.tvFake.parts.manual.manuals = ${JSON.stringify(RECORDS)};`;
  const opened = await openPage(env.browser, env.site.url, script);
  await opened.page.waitForSelector('[data-view="game"] canvas[data-board]');
  await opened.page.click('[data-menu="棋谱"]');
  await opened.page.click('.t-dropdown__item:visible:has-text("棋谱列表")');
  await opened.page.waitForSelector('[data-dialog="record-list"] [data-record="broken-1"]');
  await opened.page.waitForFunction(() => document.querySelectorAll('[data-dialog="record-list"] img[data-cover="drawn"]').length === 3);
  return opened;
}

const cells = (page, id) => page.locator(`[data-record="${id}"] [data-column]`).allTextContents();

describe('record list', () => {
  it('lists the records with covers, "--" for what they lack, and previews one read-only', async () => {
    const { page, errors, close } = await listPage();
    assert.deepEqual(await cells(page, 'bridge-1'), ['TV_20261231_093000', '--', '--', '--', '--', '--', '--', '--']);
    assert.deepEqual(await cells(page, 'final-1'), ['全国揭棋锦标赛决赛第一局', '中炮对屏风马', '王天一', '郑惟桐', '红胜', '2', '1', '东萍象棋网']);
    assert.equal(await page.getAttribute('[data-record="bridge-1"]', 'data-mode'), 'bridge');
    // Each cover is a picture of the 500 × 550 drawing.
    const size = await page.evaluate(() => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve([img.naturalWidth, img.naturalHeight]);
      img.src = document.querySelector('[data-record="final-1"] img[data-cover]').src;
    }));
    assert.deepEqual(size, [500, 550]);
    await page.hover('[data-record="final-1"] img[data-cover]');
    await page.waitForSelector('img[data-cover="large"]', { state: 'visible' });
    await page.mouse.move(5, 5);
    await page.waitForSelector('img[data-cover="large"]', { state: 'hidden' });
    await screenshot(page, 'record-list');

    // A click on the cover previews as 预览 does.
    await page.click('[data-record="bridge-1"] img[data-cover]');
    await page.waitForSelector('[data-dialog="record-editor"][data-readonly="true"]');
    assert.equal(await page.inputValue('[data-dialog="record-editor"] [data-field="name"] input'), 'TV_20261231_093000');
    await page.click('[data-action="close-editor"]');
    await page.waitForSelector('[data-dialog="record-editor"]', { state: 'hidden' });

    await page.click('[data-record="final-1"] [data-action="preview-record"]');
    await page.waitForSelector('[data-dialog="record-editor"][data-readonly="true"]:has([data-field="WhitePlayer"])');
    await page.waitForFunction(() => document.querySelector('[data-dialog="record-editor"] [data-field="name"] input').value === '全国揭棋锦标赛决赛第一局');
    assert.equal(await page.inputValue('[data-dialog="record-editor"] [data-field="WhitePlayer"] input'), '王天一');
    assert.equal(await page.locator('[data-dialog="record-editor"] [data-list="record-moves"] li').count(), 2);
    assert.equal(await page.locator('[data-action="save-record-fields"]').count(), 0);
    await page.click('[data-dialog="record-editor"] [data-step="end"]');
    await page.waitForTimeout(200);
    await screenshot(page, 'record-editor');
    assert.deepEqual(errors, []);
    await close();
  });

  it('opens a bridge game into the board and deletes a record after asking', async () => {
    const { page, close } = await listPage();
    await page.click('[data-record="broken-1"] [data-action="delete-record"]');
    await page.click('.t-dialog:has-text("是否删除棋谱?") .t-dialog__confirm');
    await page.waitForSelector('[data-record="broken-1"]', { state: 'detached' });
    assert.equal(await page.evaluate(() => window.tvFake.parts.manual.manuals.length), 2);

    await page.click('[data-record="bridge-1"] [data-action="open-record"]');
    await page.waitForSelector('.t-message:has-text("棋谱已加载")');
    await page.waitForSelector('[data-dialog="record-list"]', { state: 'detached' });
    assert.equal(await page.locator('[data-panel="moves"] [data-ply]').count(), 3);
    await close();
  });
});
