// The update dialogs in Chromium on FakeNative with scripted update answers and progress events.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openPage, screenshot, useBrowser } from './harness.mjs';

const env = useBrowser();
const NOTES = '### 新功能\n- 悬浮窗\n- 更新对话框\n### 修复\n- 连线偶尔断开';
const OFFER = { available: true, version: '1.2.0', date: '2026-12-01T08:00:00Z', body: NOTES, downloadUrl: 'https://d/1.2.0.deb', forceUpdate: false, files: [{ size: 31457280 }] };
const PROGRESS = [{ status: 3, desc: '正在下载安装包', percentNumber: 60, totalSize: 31457280, transferredSize: 18874368 }];

const withScript = (script) => openPage(env.browser, env.site.url, `window.tvFakeScript = ${JSON.stringify(script)};\n${env.fakeNative}`);

describe('update dialogs', () => {
  it('a forced update cannot be closed: only 退出程序 and 立即更新', async () => {
    const { page, errors, close } = await withScript({ updateOffer: { ...OFFER, forceUpdate: true } });
    await page.waitForSelector('[data-dialog="update-confirm"]');
    assert.match(await page.locator('.t-dialog:has([data-dialog="update-confirm"]) .t-dialog__header').textContent(), /发现新版本 v1\.2\.0/);
    assert.match(await page.locator('[data-dialog="update-confirm"]').textContent(), /当前版本：v1\.1\.0.*本次为强制更新，需完成更新后才能继续使用。/s);
    assert.deepEqual(await page.locator('[data-dialog="update-confirm"] button').allTextContents(), ['退出程序', '立即更新']);
    assert.equal(await page.locator('.t-dialog:has([data-dialog="update-confirm"]) .t-dialog__close').count(), 0);
    await page.keyboard.press('Escape');
    await page.mouse.click(10, 700);
    await page.waitForTimeout(300);
    assert.equal(await page.locator('[data-dialog="update-confirm"]').isVisible(), true);
    await screenshot(page, 'update-confirm-forced');
    await page.click('[data-update="exit"]');
    assert.ok(await page.evaluate(() => window.tvFake.calls.some(([n]) => n === 'os_exit')));
    assert.deepEqual(errors, []);
    await close();
  });

  it('offers a new version with its tag, and downloads it with visible progress and laid-out notes', async () => {
    const { page, errors, close } = await withScript({ updateOffer: OFFER, updateProgress: PROGRESS, updateDownloadMs: 1500 });
    await page.waitForSelector('[data-dialog="update-confirm"]');
    assert.deepEqual(await page.locator('[data-dialog="update-confirm"] button').allTextContents(), ['忽略此版本', '下次再说', '立即更新']);
    await screenshot(page, 'update-confirm');
    await page.click('[data-update="later"]');
    await page.waitForSelector('[data-dialog="update-confirm"]', { state: 'hidden' });
    await page.hover('[data-update="tag"]');
    await page.waitForSelector('[data-update="hover"]');
    assert.match(await page.locator('[data-update="hover"]').textContent(), /v1\.2\.0 更新日志/);
    await screenshot(page, 'update-tag');
    await page.click('[data-update="tag"]');
    await page.click('[data-dialog="update-confirm"] [data-update="now"]');
    await page.waitForSelector('[data-dialog="update-progress"]');
    assert.deepEqual(await page.locator('[data-update="notes"] h4').allTextContents(), ['新功能', '修复']);
    assert.deepEqual(await page.locator('[data-update="notes"] li').allTextContents(), ['悬浮窗', '更新对话框', '连线偶尔断开']);
    assert.match(await page.locator('[data-dialog="update-progress"]').textContent(), /安装包大小:\s*30\.0 MB/);
    assert.match(await page.locator('[data-update="desc"]').textContent(), /正在下载安装包18\.0 MB \/ 30\.0 MB/);
    await screenshot(page, 'update-progress');
    await page.waitForSelector('[data-dialog="update-progress"]', { state: 'hidden', timeout: 8000 });
    assert.equal(await page.locator('[data-update="tag"]').count(), 0);
    assert.deepEqual(errors, []);
    await close();
  });
});
