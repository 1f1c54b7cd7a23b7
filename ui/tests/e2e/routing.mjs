// The tests' doubles answering the page's own requests beyond loopback, through Playwright's
// request and WebSocket routing: the remote services by method and path, the engine nodes'
// WebSockets by a scripted engine. Requests that no route answers fail as without a network.
import { loadDoubles } from './fake-native-script.mjs';

const doubles = loadDoubles();
const CORS = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': '*', 'Access-Control-Allow-Methods': '*' };
const remote = (url) => url.hostname !== '127.0.0.1';

async function answer(route, routes, seen) {
  const request = route.request();
  const address = new URL(request.url());
  if (request.method() === 'OPTIONS') return route.fulfill({ status: 204, headers: CORS });
  const body = request.postData() ?? undefined;
  const asked = { method: request.method(), url: address.pathname, params: Object.fromEntries(address.searchParams), body };
  seen.push(asked);
  const handler = routes[`${asked.method} ${asked.url}`];
  if (!handler) return route.abort('internetdisconnected');
  const reply = handler(asked);
  if (reply === 'lost') return route.abort('connectionreset');
  if (reply.delayMs) await new Promise((r) => setTimeout(r, reply.delayMs));
  const text = typeof reply.data === 'string';
  await route.fulfill({
    status: reply.status ?? 200,
    headers: CORS,
    contentType: text ? 'text/plain; charset=utf-8' : 'application/json',
    body: text ? reply.data : JSON.stringify(reply.data ?? {}),
  }).catch(() => {}); // the page may be gone by then
}

// Routes `context`'s requests; `world` scripts the services, `engine` the engine nodes. Answers what
// the doubles saw: the requests, the event batches and each engine connection's commands.
export async function routeDoubles(context, { world = {}, engine = {} } = {}) {
  const { serviceDoubles, engineNode } = await doubles;
  const { routes, batches } = serviceDoubles(world);
  const seen = [];
  const sockets = [];
  await context.route(remote, (route) => answer(route, routes, seen));
  await context.routeWebSocket(/\/cloud\/engine\//, (ws) => {
    const node = engineNode(engine);
    sockets.push({ url: ws.url(), seen: node.seen });
    ws.onMessage((message) => {
      for (const command of String(message).split('\n').filter(Boolean)) {
        const { lines, drop } = node.receive(command.trim());
        lines.forEach((line) => ws.send(line));
        if (drop) ws.close({ code: 1011, reason: 'node lost' });
      }
    });
  });
  return { seen, batches, sockets };
}
