// The page shell in Chromium on FakeNative: it starts without errors, replaces the fallback title bar with its
// own and reaches the shell's window service from both.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openPage, screenshot, useBrowser } from './harness.mjs';

const env = useBrowser();

describe('page shell', () => {
  it('starts without console errors and shows the game view with its title bar', async () => {
    const { page, errors, close } = await openPage(env.browser, env.site.url, env.fakeNative);
    await page.waitForSelector('[data-view="game"]');
    await page.waitForFunction(() => [...document.images].every((i) => i.complete && i.naturalWidth > 0));
    assert.equal(await page.title(), 'Tolvane象棋');
    assert.equal(new URL(page.url()).hash, '#/index');
    assert.equal(await page.locator('.fallback-titlebar').count(), 0);
    assert.equal(await page.locator('.title-bar .title').textContent(), 'Tolvane揭棋');
    await screenshot(page, 'game');
    assert.deepEqual(errors, []);
    await close();
  });

  it('the title bar and the fallback bar minimise and close through the shell', async () => {
    const { page, close } = await openPage(env.browser, env.site.url, env.fakeNative);
    await page.waitForSelector('[data-view="game"]');
    await page.click('[data-action="minimize"]');
    await page.click('[data-action="close"]');
    await page.evaluate(() => {
      window.fallbackWindowAction('window_minimize');
      window.fallbackWindowAction('window_close');
      window.fallbackWindowAction('something_else');
    });
    const calls = await page.evaluate(() => window.tvFake.calls.map(([name]) => name).filter((n) => /^plugin:window\|(minimize|close)$/.test(n)));
    assert.deepEqual(calls, ['plugin:window|minimize', 'plugin:window|close', 'plugin:window|minimize', 'plugin:window|close']);
    await close();
  });

  it('hands paths that the shell opens on to the page as the window event "file-opened"', async () => {
    const { page, close } = await openPage(env.browser, env.site.url, env.fakeNative);
    await page.evaluate(() => {
      window.seen = [];
      window.addEventListener('file-opened', (e) => window.seen.push(e.detail));
    });
    // The page listens once its start-up work is done; until then nothing reaches it.
    await page.waitForFunction(() => {
      if (!window.seen.length) window.tvFake.emit('file-opened', ['/棋谱/对局.pgn']);
      return window.seen.length > 0;
    }, null, { polling: 100 });
    assert.deepEqual(await page.evaluate(() => window.seen), [['/棋谱/对局.pgn']]);
    await close();
  });

  it('opens the settings dialog from the title bar', async () => {
    const { page, errors, close } = await openPage(env.browser, env.site.url, env.fakeNative);
    await page.waitForSelector('[data-view="game"]');
    await page.click('[data-menu="设置"]');
    await page.waitForSelector('[data-dialog="settings"]');
    await page.waitForFunction(() => document.querySelector('[data-setting="version"]')?.textContent === '1.1.0');
    assert.match(await page.locator('[data-dialog="settings"]').textContent(), /棋盘皮肤.*识别服务.*打开日志/);
    await screenshot(page, 'settings');
    assert.deepEqual(errors, []);
    await close();
  });

  it('runs FakeNative as scripted by the test, its game client included', async () => {
    const fake = { gameClients: [{ hwnd: 7, title: '对局', replies: ['h9g7'], replyAfterCaptures: 0 }] };
    const { page, close } = await openPage(env.browser, env.site.url, env.fakeNative, { fake });
    const fens = await page.evaluate(async () => {
      const call = (name, params) => window.tvShell.invoke(name, params);
      const recognise = async () => {
        const { fingerprint } = await call('detect_capture_frame', { params: { hwnd: 7 } });
        return (await call('detect_recognize_frame', { params: { hwnd: 7, fingerprint } })).fen;
      };
      const before = await recognise();
      await call('automation_send_message_move', { options: { hwnd: 7, fromX: 480, fromY: 500, toX: 300, toY: 500, delay: 0 } });
      return [before, await recognise()];
    });
    assert.deepEqual(fens, [
      'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1',
      'rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR w - - 0 1',
    ]);
    await close();
  });

  it('opens the time-scheme dialog from the settings and keeps a new scheme in the settings document', async () => {
    const { page, errors, close } = await openPage(env.browser, env.site.url, env.fakeNative);
    await page.waitForSelector('[data-view="game"]');
    await page.click('[data-menu="设置"]');
    await page.click('[data-action="time-schemes"]');
    await page.waitForSelector('[data-dialog="time-schemes"]');
    await page.click('[data-time="add"]');
    await page.waitForSelector('li:has-text("新方案")');
    await screenshot(page, 'time-schemes');
    await page.waitForFunction(() => window.tvFake.calls.some(([n, a]) => n === 'setting_update' && a.data.time.schemes.some((s) => s.name === '新方案')));
    assert.deepEqual(errors, []);
    await close();
  });

  it('without the shell the window buttons do nothing and raise no error', async () => {
    const { page, errors, close } = await openPage(env.browser, env.site.url);
    await page.waitForSelector('[data-view="game"]');
    await page.evaluate(() => window.fallbackWindowAction('window_close'));
    await page.click('[data-action="close"]');
    assert.deepEqual(errors, []);
    await close();
  });

  it('serves the empty opening placeholder and falls back to the page for unknown files', async () => {
    const db = await fetch(env.site.url + 'assets/opening/test.db');
    assert.equal((await db.arrayBuffer()).byteLength, 0);
    const missing = await fetch(env.site.url + 'assets/images/game/effect/capture_animate.png');
    assert.match(await missing.text(), /<title>Tolvane象棋<\/title>/);
  });
});
