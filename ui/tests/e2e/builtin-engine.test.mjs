// The built-in engine in Chromium: its UCI face searching in the bundle's worker, a stop that always
// gives one bestmove, and the search in the page when no worker can be made.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openPage, useBrowser } from './harness.mjs';

const env = useBrowser();

// Runs UCI lines through a fresh engine of the page's engine bundle; `stopAfter` ms after the last
// line a "stop" follows. Answers the output lines and how many workers were made.
async function transcript(page, input, { stopAfter, noWorker } = {}) {
  return page.evaluate(
    async ({ input, stopAfter, noWorker }) => {
      const links = [...document.querySelectorAll('link[rel=modulepreload], script[type=module]')];
      const href = links.map((l) => l.href || l.src).find((h) => h.includes('pkg-chess-engine'));
      const m = await import(href);
      const lines = [];
      let workers = 0;
      const createWorker = () => {
        if (noWorker) throw new Error('no workers');
        workers++;
        return m.createEngineWorker();
      };
      const engine = new m.BuiltinUciEngine((line) => lines.push(line), { createWorker });
      input.forEach((line) => engine.send(line));
      if (stopAfter !== undefined) setTimeout(() => engine.send('stop'), stopAfter);
      const started = Date.now();
      while (!lines.some((l) => l.startsWith('bestmove')) && Date.now() - started < 15000) {
        await new Promise((r) => setTimeout(r, 20));
      }
      await new Promise((r) => setTimeout(r, 300));
      return { lines, workers };
    },
    { input, stopAfter, noWorker },
  );
}

describe('built-in engine', () => {
  it('answers a UCI transcript with its search in the worker', async () => {
    const { page, close } = await openPage(env.browser, env.site.url, env.fakeNative);
    await page.waitForSelector('[data-view="game"]');
    const { lines, workers } = await transcript(page, ['uci', 'isready', 'position startpos moves h2e2', 'go depth 4']);
    assert.equal(workers, 1);
    assert.deepEqual(lines.slice(0, 2), ['id name Tolvane引擎', 'id author tolvane-chess']);
    assert.ok(lines.includes('uciok') && lines.includes('readyok'));
    const depths = lines.filter((l) => l.startsWith('info depth')).map((l) => Number(l.split(' ')[2]));
    assert.deepEqual(depths, [1, 2, 3, 4, 4]);
    assert.match(lines.at(-1), /^bestmove [a-i]\d[a-i]\d ponder [a-i]\d[a-i]\d$/);
    await close();
  });

  it('gives exactly one bestmove when an endless search is stopped', async () => {
    const { page, close } = await openPage(env.browser, env.site.url, env.fakeNative);
    await page.waitForSelector('[data-view="game"]');
    const { lines } = await transcript(page, ['position startpos', 'go infinite'], { stopAfter: 400 });
    const best = lines.filter((l) => l.startsWith('bestmove'));
    assert.equal(best.length, 1);
    assert.match(best[0], /^bestmove [a-i]\d[a-i]\d/);
    await close();
  });

  it('searches in the page when no worker can be made', async () => {
    const { page, close } = await openPage(env.browser, env.site.url, env.fakeNative);
    await page.waitForSelector('[data-view="game"]');
    const { lines, workers } = await transcript(page, ['position startpos', 'go depth 3'], { noWorker: true });
    assert.equal(workers, 0);
    assert.match(lines.at(-1), /^bestmove [a-i]\d[a-i]\d/);
    await close();
  });
});
