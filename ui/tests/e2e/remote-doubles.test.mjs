// The page's requests beyond loopback in Chromium reach the tests' doubles: the product's services by
// method and path (late, failing and lost answers included), an engine node's WebSocket with its
// scripted engine dropping mid-search; anything else fails as without a network.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { openPage, useBrowser } from './harness.mjs';

const env = useBrowser();
const SERVICE = 'https://service.tolvane.com';

describe('remote doubles', () => {
  it('answer the services with what the world scripts, and fail the rest', async () => {
    const world = {
      nodes: [{ name: 'n1', variant: 'jieqi' }],
      records: [{ manualName: '中炮', createdAt: '1' }, { manualName: '飞相', createdAt: '2' }],
      eventAnswers: [{ status: 429 }, 'lost'],
      chessdb: { answer: 'move:h2e2\0', delayMs: 300 },
    };
    const { page, doubles, close } = await openPage(env.browser, env.site.url, env.fakeNative, { world });
    const outcome = await page.evaluate(async (service) => {
      const get = (url) => fetch(url).then(async (r) => [r.status, await r.text()], (e) => e.name);
      const post = () => fetch(`${service}/api/event-logs/batch`, {
        method: 'POST', body: JSON.stringify({ machineId: 'm', events: [] }), headers: { 'Content-Type': 'application/json' },
      }).then((r) => r.status, (e) => e.name);
      const started = performance.now();
      const db = await get('https://www.chessdb.cn/chessdb.php?action=querybest&board=x');
      return {
        nodes: await get(`${service}/cloud/nodes`),
        records: await get(`${service}/api/chess-manuals?pagination[page]=1&pagination[pageSize]=1&sort=createdAt:desc`),
        events: [await post(), await post(), await post()],
        db: [...db, performance.now() - started >= 300],
        unknown: await get('https://elsewhere.test/x'),
      };
    }, SERVICE);
    assert.deepEqual(outcome.nodes, [200, JSON.stringify({ nodes: world.nodes })]);
    assert.deepEqual(JSON.parse(outcome.records[1]).data, [{ id: 1, manualName: '飞相', createdAt: '2' }]);
    assert.deepEqual(outcome.events, [429, 'TypeError', 200]);
    assert.deepEqual(outcome.db, [200, 'move:h2e2\0', true]);
    assert.equal(outcome.unknown, 'TypeError');
    assert.equal(doubles.batches.length, 2);
    assert.equal(doubles.seen.find((r) => r.url === '/api/chess-manuals').params.sort, 'createdAt:desc');
    await close();
  });

  it('give an engine node that answers UCI and drops in the middle of a search', async () => {
    const engine = { replies: { go: ['info depth 5 score cp 30 pv h2e2', 'bestmove h2e2'] }, dropOn: 'go', dropAfterLines: 1 };
    const { page, doubles, close } = await openPage(env.browser, env.site.url, env.fakeNative, { engine });
    const events = await page.evaluate(async (url) => {
      const socket = new WebSocket(url);
      const seen = [];
      await new Promise((resolve) => {
        socket.onopen = () => socket.send('uci');
        socket.onmessage = (e) => {
          seen.push(e.data);
          if (e.data === 'uciok') socket.send('go infinite');
        };
        socket.onclose = (e) => {
          seen.push(`closed ${e.code}`);
          resolve();
        };
      });
      return seen;
    }, 'wss://service.tolvane.com/cloud/engine/n1');
    assert.deepEqual(events, ['id name FakeEngine', 'id author Tolvane', 'uciok', 'info depth 5 score cp 30 pv h2e2', 'closed 1011']);
    assert.deepEqual(doubles.sockets, [{ url: 'wss://service.tolvane.com/cloud/engine/n1', seen: ['uci', 'go infinite'] }]);
    await close();
  });
});
