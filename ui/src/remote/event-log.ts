// The event log: events queue in browser-local storage and go to the service in batches, with a
// growing back-off while the service refuses or cannot be reached.
export const EVENT_QUEUE_KEY = 'tolvane-chess-events';
const QUEUE_LIMIT = 200;
const BATCH = 20;
const NO_MACHINE_RETRY_MS = 30000;
const FIRST_BACKOFF_MS = 60000;
const MAX_BACKOFF_MS = 1800000;
const PERIOD_MS = 300000;
const CUTS: Record<string, number> = { message: 500, stack: 2000, reason: 64 };

export interface LoggedEvent {
  type: string;
  payload: Record<string, unknown>;
}

// What a send answers: the HTTP status and the body's `ok`, or a failure to reach the service.
export type PostBatch = (url: string, body: string) => Promise<{ status: number; ok?: unknown }>;

export interface EventLogOptions {
  endpoint: string;
  storage: Pick<Storage, 'getItem' | 'setItem'>;
  post: PostBatch;
  machineId: () => string | null | undefined;
  appVersion?: () => string | undefined;
}

// User folders and file addresses leave no names in the log.
export function redact(text: string): string {
  return text
    .replace(/file:\/\/\S+/g, '<path>')
    .replace(/[A-Za-z]:\\Users\\[^\\/\s]+/g, '<user>')
    .replace(/\/(?:Users|home)\/[^/\s]+/g, '<user>');
}

function cleaned(fields: Record<string, unknown>): Record<string, unknown> {
  const out = { ...fields };
  for (const [key, limit] of Object.entries(CUTS)) {
    if (typeof out[key] === 'string') out[key] = redact(out[key] as string).slice(0, limit);
  }
  return out;
}

export function createEventLog(options: EventLogOptions) {
  const url = `${options.endpoint}/api/event-logs/batch`;
  let backoff = FIRST_BACKOFF_MS;
  let running = false;
  let pending: ReturnType<typeof setTimeout> | undefined;
  let periodic: ReturnType<typeof setInterval> | undefined;
  let exited = false;
  const started = Date.now();

  const read = (): LoggedEvent[] => {
    try {
      const queue = JSON.parse(options.storage.getItem(EVENT_QUEUE_KEY) ?? '[]');
      return Array.isArray(queue) ? queue : [];
    } catch {
      return [];
    }
  };
  const write = (queue: LoggedEvent[]) => options.storage.setItem(EVENT_QUEUE_KEY, JSON.stringify(queue));

  function later(ms: number) {
    if (pending === undefined) pending = setTimeout(() => ((pending = undefined), void send()), ms);
  }

  async function send(): Promise<void> {
    if (running) return;
    const batch = read().slice(0, BATCH);
    if (!batch.length) return;
    const machineId = options.machineId();
    if (!machineId) return later(NO_MACHINE_RETRY_MS);
    running = true;
    let answer: { status: number; ok?: unknown } | undefined;
    try {
      answer = await options.post(url, JSON.stringify({ machineId, events: batch }));
    } catch {
      answer = undefined;
    }
    running = false;
    const status = answer?.status ?? 0;
    const dropped = status >= 400 && status < 500 && status !== 429;
    if ((status >= 200 && status < 300 && answer?.ok !== false) || dropped) {
      write(read().slice(batch.length));
      if (dropped) return;
      backoff = FIRST_BACKOFF_MS;
      if (read().length) return send();
      return;
    }
    later(backoff);
    backoff = Math.min(backoff * 2, MAX_BACKOFF_MS);
  }

  function track(type: string, fields: Record<string, unknown> = {}) {
    const version = options.appVersion?.();
    const payload = { platform: 'windows', ...(version ? { appVersion: version } : {}), ...cleaned(fields) };
    write([...read(), { type, payload }].slice(-QUEUE_LIMIT));
    if (!running && pending === undefined) void send();
  }

  function exit(reason: string) {
    if (exited) return;
    exited = true;
    track('app.exit', { sessionMs: Date.now() - started, reason });
  }

  return {
    track,
    send,
    exit,
    start() {
      periodic ??= setInterval(() => void send(), PERIOD_MS);
    },
    stop() {
      clearInterval(periodic);
      clearTimeout(pending);
      periodic = pending = undefined;
    },
  };
}

export type EventLog = ReturnType<typeof createEventLog>;

// The page's own events: start, errors, and its end.
export function watchPage(log: EventLog, target: Window) {
  log.start();
  log.track('app.start');
  target.addEventListener('error', (e) => {
    log.track('app.error', { kind: 'window', message: e.message || '未知错误', stack: e.error?.stack });
  });
  target.addEventListener('unhandledrejection', (e) => {
    const reason = e.reason as { message?: string; stack?: string } | undefined;
    log.track('app.error', {
      kind: 'promise',
      message: (typeof e.reason === 'string' ? e.reason : reason?.message) || '未知错误',
      stack: reason?.stack,
    });
  });
  target.addEventListener('pagehide', () => log.exit('pagehide'));
  target.addEventListener('beforeunload', () => log.exit('beforeunload'));
}

// A POST that may outlive the page.
export const postWithKeepalive: PostBatch = async (url, body) => {
  const response = await fetch(url, { method: 'POST', keepalive: true, body, headers: { 'Content-Type': 'application/json' } });
  let ok: unknown;
  try {
    ok = (await response.json())?.ok;
  } catch {
    ok = undefined;
  }
  return { status: response.status, ok };
};
