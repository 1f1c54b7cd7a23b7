// The product's remote services and the cloud database as route tables (method and path to an
// answer), for the Vitest HTTP double and the browser harness's request routing alike.
import type { Route } from './http';

type Row = Record<string, unknown>;
export type EventAnswer = { status: number; ok?: unknown } | 'lost';

export interface ServiceWorld {
  nodes?: { name: string; variant?: string }[];
  // The system configuration's contact values; null: the service fails.
  contacts?: Row | null;
  records?: Row[];
  // A status the cloud records answer with instead of records.
  recordsStatus?: number;
  // The event log's answers, one per batch; {status: 200, ok: true} once they are used up.
  eventAnswers?: EventAnswer[];
  // The cloud database's text answer (NULs and all), late by `delayMs`.
  chessdb?: { answer: string; delayMs?: number };
}

const text = (v: unknown) => String(v ?? '');

function recordPage(world: ServiceWorld, params: Row) {
  if (world.recordsStatus) return { status: world.recordsStatus, data: { error: 'unavailable' } };
  const word = params['filters[manualName][$containsi]'];
  let rows = (world.records ?? []).filter((r) => !word || text(r.manualName).toLowerCase().includes(text(word).toLowerCase()));
  const order = params.sort === 'createdAt:desc' ? -1 : params.sort === 'createdAt:asc' ? 1 : 0;
  if (order) rows = [...rows].sort((a, b) => order * text(a.createdAt).localeCompare(text(b.createdAt)));
  const page = Number(params['pagination[page]'] ?? 1);
  const size = Number(params['pagination[pageSize]'] ?? 25);
  const fields = Object.keys(params).filter((k) => /^fields\[\d+\]$/.test(k)).map((k) => text(params[k]));
  const pick = (r: Row) => (fields.length ? Object.fromEntries(fields.filter((f) => f in r).map((f) => [f, r[f]])) : r);
  const data = rows.slice((page - 1) * size, page * size).map((r, i) => ({ id: (page - 1) * size + i + 1, ...pick(r) }));
  return { data: { data, meta: { pagination: { page, pageSize: size, total: rows.length } } } };
}

// The routes, and the event batches the log service has received (answered or not).
export function serviceDoubles(world: ServiceWorld = {}) {
  const batches: { machineId: string; events: Row[] }[] = [];
  const answers = [...(world.eventAnswers ?? [])];
  const chessdb: Route = () => ({ data: world.chessdb?.answer ?? 'unknown', delayMs: world.chessdb?.delayMs });
  const routes: Record<string, Route> = {
    'GET /cloud/nodes': () => ({ data: { nodes: world.nodes ?? [] } }),
    'GET /api/sys-config': () => (world.contacts === null ? { status: 500 } : { data: { data: world.contacts ?? {} } }),
    'GET /api/chess-manuals': ({ params }) => recordPage(world, params),
    'POST /api/event-logs/batch': ({ body }) => {
      const answer = answers.shift() ?? { status: 200, ok: true };
      if (answer === 'lost') return 'lost';
      batches.push(typeof body === 'string' ? JSON.parse(body) : (body as never));
      return { status: answer.status, data: answer.ok === undefined ? {} : { ok: answer.ok } };
    },
    'GET /chessdb.php': chessdb,
    'POST /llm.php': chessdb,
  };
  return { routes, batches };
}
