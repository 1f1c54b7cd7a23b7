// The engine front in Chromium on FakeNative: a user adds an engine file, picks it and watches it
// analyse the board.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openPage, screenshot, useBrowser } from './harness.mjs';

const env = useBrowser();
const ENGINE = '/opt/engines/dravonix';
const FAKE = {
  executables: [ENGINE],
  engineProbes: { [ENGINE]: { name: 'Dravonix', protocol: 'uci', options: [{ paramName: 'Hash', type: 'spin', default: 16, min: 1, max: 1024 }] } },
  dialogs: { selectFile: [ENGINE], selectFiles: [], saveDialog: [] },
  engineReplies: {
    go: [
      'info depth 8 multipv 1 score cp 35 nodes 5000 time 40 pv h0g2 h9g7',
      'info depth 8 multipv 2 score cp 20 nodes 5000 time 40 pv b0c2 b9c7',
      'info depth 8 multipv 3 score mate -4 nodes 5000 time 40 pv i3i4',
      'bestmove h0g2 ponder h9g7',
    ],
  },
};

describe('engine front', () => {
  it('adds an engine, picks it and shows its analysis of the board', async () => {
    const { page, errors, close } = await openPage(env.browser, env.site.url, env.fakeNative, { fake: FAKE });
    await page.waitForSelector('[data-view="game"]');
    await page.evaluate((path) => window.tvFake.files.set(path, new Uint8Array(8)), ENGINE);

    await page.click('[data-menu="引擎"]');
    await page.waitForSelector('[data-dialog="engine-settings"]');
    await page.click('[data-action="add-engine"]');
    await page.getByText('引擎"dravonix"已添加').waitFor();
    await page.waitForSelector('[data-engine] >> text=dravonix');
    await screenshot(page, 'engine-settings');
    await page.keyboard.press('Escape');
    await page.locator('.t-dialog__close').first().click().catch(() => {});

    // The variant's first engine started when it was added.
    await page.waitForFunction(() => window.tvFake.calls.some(([name]) => name === 'engine_start'));
    assert.equal(await page.locator('[data-control="engine-selector"] input').inputValue(), 'dravonix');
    await page.click('[data-setting="analysisMode"]');
    await page.waitForFunction(() => document.querySelectorAll('[data-list="analysis-lines"] li').length === 3);
    const lines = await page.$$eval('[data-list="analysis-lines"] li', (items) => items.map((li) => [...li.children].map((c) => c.textContent).join('|')));
    assert.deepEqual(lines, ['1|+35|8|h0g2 h9g7', '2|+20|8|b0c2 b9c7', '3|被杀4|8|i3i4']);
    assert.match(await page.locator('[data-text="depth"]').textContent(), /深度 8/);
    const sent = await page.evaluate(() => window.tvFake.calls.filter(([n]) => n === 'engine_send').map(([, a]) => a.command));
    assert.ok(sent.includes('setoption name Threads value 1') && sent.includes('setoption name Hash value 256'), sent.join(' | '));
    assert.ok(sent.some((l) => l.startsWith('position fen xxxxkxxxx/')), sent.join(' | '));
    assert.ok(sent.includes('go depth 18 movetime 1000'), sent.join(' | '));
    await screenshot(page, 'engine-analysis');
    assert.deepEqual(errors, []);
    await close();
  });
});
