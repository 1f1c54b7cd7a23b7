// What the Chromium page tests share: ui/dist served from loopback, the browser, a page with
// FakeNative injected before the page's own scripts, requests beyond loopback answered by the
// tests' doubles, and screenshots.
import { createReadStream, existsSync, mkdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { launchChromium } from '../../tools/chromium.mjs';
import { fakeNativeScript } from './fake-native-script.mjs';
import { routeDoubles } from './routing.mjs';

const dist = fileURLToPath(new URL('../../dist/', import.meta.url));
const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png',
  '.webp': 'image/webp', '.mp3': 'audio/mpeg', '.db': 'application/octet-stream',
};

// Serves the built files; a path that is no file gets the page, as the desktop program does.
export function serveDist() {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    let file = join(dist, path);
    if (!existsSync(file) || !statSync(file).isFile()) file = join(dist, 'index.html');
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

// The page with `shellScript` run before any of its own; console errors and page errors collected.
// `fake` scripts FakeNative (`window.tvFakeScript`); `world` and `engine` script the remote doubles
// (routing.mjs), whose record of what they saw comes back as `doubles`; `viewport` is the window's
// size (a large one unless given).
export async function openPage(browser, url, shellScript, { fake, world, engine, viewport = { width: 1280, height: 800 } } = {}) {
  const context = await browser.newContext({ viewport, locale: 'zh-CN' });
  if (fake) await context.addInitScript((script) => (window.tvFakeScript = script), fake);
  if (shellScript) await context.addInitScript(shellScript);
  const doubles = await routeDoubles(context, { world, engine });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  return { page, errors, doubles, close: () => context.close() };
}

// Chooses a title bar menu's item, and waits for the menu to close.
export const menuItem = async (page, menu, item) => {
  await page.click(`[data-menu="${menu}"]`);
  await page.click(`.t-dropdown__item:visible:has-text("${item}")`);
  await page.waitForFunction(() => ![...document.querySelectorAll('.t-dropdown__item')].some((e) => e.checkVisibility()));
};

export async function screenshot(page, view) {
  const dir = process.env.TV_SCREENSHOTS;
  if (!dir) return;
  // Once dialogs have faded in: no element of the page is still partly transparent.
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
  mkdirSync(dir, { recursive: true });
  await page.screenshot({ path: join(dir, `${view}.png`) });
}

// The served files, the browser and FakeNative's script for a file's tests, ended after them.
export function useBrowser() {
  const env = {};
  before(async () => {
    [env.site, env.browser, env.fakeNative] = await Promise.all([serveDist(), launchChromium(), fakeNativeScript()]);
  });
  after(async () => {
    await env.browser?.close();
    env.site?.server.close();
  });
  return env;
}

export { launchChromium };
