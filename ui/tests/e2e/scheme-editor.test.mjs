// The 连线 editor in Chromium on FakeNative's scripted windows: a new scheme for a game window, its
// live picture, a restart button cut from that picture, and saving.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openPage, screenshot, useBrowser } from './harness.mjs';

const env = useBrowser();
const fake = { windows: [{ hwnd: 100, title: '天天象棋', className: 'Game' }, { hwnd: 101, title: '', className: 'Tip' }] };

// A picture of the game window, 960 × 720, drawn by the page itself.
async function scriptScreen(page) {
  await page.evaluate(() => {
    const canvas = Object.assign(document.createElement('canvas'), { width: 960, height: 720 });
    const g = canvas.getContext('2d');
    g.fillStyle = '#d9b36c';
    g.fillRect(0, 0, 960, 720);
    g.fillStyle = '#c0392b';
    g.fillRect(800, 600, 120, 60);
    window.tvFake.script.screens[100] = canvas.toDataURL('image/jpeg', 0.9).split(',')[1];
  });
}

describe('scheme editor', () => {
  it('makes a scheme for a game window with a restart button cut from its live picture', async () => {
    const { page, errors, close } = await openPage(env.browser, env.site.url, env.fakeNative, { fake });
    await page.waitForSelector('[data-view="game"]');
    await scriptScreen(page);
    await page.click('[data-menu="连线"]');
    await page.waitForSelector('[data-dialog="scheme-editor"]');
    assert.equal(await page.textContent('[data-preview-placeholder]'), '从下方选择对局窗口预览画面');
    await page.click('[data-action="new-scheme"]');
    await page.click('[data-field="windowTitle"]');
    await page.click('.t-select-option:has-text("天天象棋")');
    const picture = page.locator('[data-preview-picture]');
    await picture.waitFor();
    assert.equal(await picture.getAttribute('width'), '480');
    assert.equal(await page.inputValue('[data-field="name"] input'), '天天象棋');
    await page.click('[data-action="crop"]');
    const box = await picture.boundingBox();
    // The pointer lands on whole pixels.
    const at = (x, y) => [Math.round(box.x + x), Math.round(box.y + y)];
    await page.mouse.move(...at(400, 300));
    await page.mouse.down();
    await page.mouse.move(...at(460, 330), { steps: 4 });
    await page.mouse.up();
    await page.waitForSelector('[data-mark="template"]');
    assert.equal(await page.getAttribute('[data-mark="template"]', 'title'), '区域 (800, 600, 120, 60)，点击删除');
    await screenshot(page, 'scheme-editor');
    await page.click('[data-action="save"]');
    await page.waitForSelector('.t-message:has-text("方案已保存")');
    const saved = await page.evaluate(() => window.tvFake.schemes.get('天天象棋'));
    assert.deepEqual(saved.window, { title: '天天象棋', className: 'Game' });
    const [template] = saved.actions.autoRestart.templates;
    assert.deepEqual({ ...template, png: typeof template.png }, { png: 'string', x: 800, y: 600, w: 120, h: 60, baseWidth: 960, baseHeight: 720 });
    const size = await page.evaluate(async (png) => {
      const image = new Image();
      image.src = `data:image/png;base64,${png}`;
      await image.decode();
      return [image.naturalWidth, image.naturalHeight];
    }, template.png);
    assert.deepEqual(size, [120, 60]);
    assert.deepEqual(errors, []);
    await close();
  });
});
