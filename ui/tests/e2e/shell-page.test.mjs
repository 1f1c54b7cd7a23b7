// The page shell in Chromium: it starts without errors, replaces the fallback title bar with its
// own and reaches the shell's window service from both.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { launchChromium, openPage, screenshot, serveDist } from './harness.mjs';

const standIn = readFileSync(new URL('./stand-in-shell.js', import.meta.url), 'utf8');
let browser, site;

before(async () => {
  site = await serveDist();
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  site?.server.close();
});

describe('page shell', () => {
  it('starts without console errors and shows the game view with its title bar', async () => {
    const { page, errors, close } = await openPage(browser, site.url, standIn);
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
    const { page, close } = await openPage(browser, site.url, standIn);
    await page.waitForSelector('[data-view="game"]');
    await page.click('[data-action="minimize"]');
    await page.click('[data-action="close"]');
    await page.evaluate(() => {
      window.fallbackWindowAction('window_minimize');
      window.fallbackWindowAction('window_close');
      window.fallbackWindowAction('something_else');
    });
    const calls = await page.evaluate(() => window.tvShellCalls.map(([name]) => name).filter((n) => n.startsWith('plugin:window')));
    assert.deepEqual(calls, ['plugin:window|minimize', 'plugin:window|close', 'plugin:window|minimize', 'plugin:window|close']);
    await close();
  });

  it('without the shell the window buttons do nothing and raise no error', async () => {
    const { page, errors, close } = await openPage(browser, site.url);
    await page.waitForSelector('[data-view="game"]');
    await page.evaluate(() => window.fallbackWindowAction('window_close'));
    await page.click('[data-action="close"]');
    assert.deepEqual(errors, []);
    await close();
  });

  it('serves the empty opening placeholder and falls back to the page for unknown files', async () => {
    const db = await fetch(site.url + 'assets/opening/test.db');
    assert.equal((await db.arrayBuffer()).byteLength, 0);
    const missing = await fetch(site.url + 'assets/images/game/effect/capture_animate.png');
    assert.match(await missing.text(), /<title>Tolvane象棋<\/title>/);
  });
});
