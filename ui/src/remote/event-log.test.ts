import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createEventLog, EVENT_QUEUE_KEY, redact, type LoggedEvent } from './event-log';

function memoryStorage() {
  const items = new Map<string, string>();
  return { getItem: (k: string) => items.get(k) ?? null, setItem: (k: string, v: string) => void items.set(k, v) };
}

type Answer = { status: number; ok?: unknown } | 'lost';

// A log whose service answers from the list, one answer per send, and records the send times.
function setUp(answers: Answer[], machineId: () => string | null = () => 'machine-1') {
  const storage = memoryStorage();
  const sends: { at: number; body: { machineId: string; events: LoggedEvent[] } }[] = [];
  const post = vi.fn(async (_url: string, body: string) => {
    sends.push({ at: Date.now(), body: JSON.parse(body) });
    const answer = answers.shift() ?? { status: 200 };
    if (answer === 'lost') throw new TypeError('Failed to fetch');
    return answer;
  });
  const log = createEventLog({ endpoint: 'https://svc', storage, post, machineId, appVersion: () => '1.1.0' });
  const queue = (): LoggedEvent[] => JSON.parse(storage.getItem(EVENT_QUEUE_KEY) ?? '[]');
  return { log, post, sends, queue };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(0);
});
afterEach(() => vi.useRealTimers());

describe('event log', () => {
  it('posts a batch with the machine and the event, and empties the queue', async () => {
    const { log, post, queue } = setUp([{ status: 200, ok: true }]);
    log.track('app.start');
    await vi.advanceTimersByTimeAsync(0);
    expect(post).toHaveBeenCalledWith('https://svc/api/event-logs/batch', expect.any(String));
    expect(JSON.parse(post.mock.calls[0][1])).toEqual({
      machineId: 'machine-1',
      events: [{ type: 'app.start', payload: { platform: 'windows', appVersion: '1.1.0' } }],
    });
    expect(queue()).toEqual([]);
  });

  it('backs off from 60 s, doubling up to 30 minutes, while the service fails', async () => {
    const failures: Answer[] = [{ status: 500 }, { status: 429 }, 'lost', { status: 200, ok: false }, ...Array(4).fill({ status: 503 })];
    const { log, sends } = setUp([...failures, { status: 200 }]);
    log.track('app.start');
    await vi.advanceTimersByTimeAsync(4 * 3600 * 1000);
    const gaps = sends.slice(1).map((s, i) => s.at - sends[i].at);
    // The five-minute round sends on its own only when started; this log was not.
    expect(gaps).toEqual([60000, 120000, 240000, 480000, 960000, 1800000, 1800000, 1800000]);
  });

  it.each([
    ['success', { status: 200 }, 0],
    ['a refusal of the batch', { status: 400 }, 0],
    ['too many requests', { status: 429 }, 1],
    ['a server failure', { status: 502 }, 1],
  ] as const)('%s leaves %i entries', async (_, answer, left) => {
    const { log, queue } = setUp([answer]);
    log.track('app.start');
    await vi.advanceTimersByTimeAsync(0);
    expect(queue()).toHaveLength(left);
  });

  it('sends in batches of 20 until the queue is empty', async () => {
    const { log, sends, queue } = setUp([{ status: 500 }]);
    for (let i = 0; i < 45; i++) log.track('app.error', { message: `e${i}` });
    await vi.advanceTimersByTimeAsync(60000);
    expect(sends.map((s) => s.body.events.length)).toEqual([1, 20, 20, 5]);
    expect(queue()).toEqual([]);
  });

  it('keeps the newest 200 entries while nothing can be sent', async () => {
    const { log, queue } = setUp(Array(300).fill('lost'));
    for (let i = 0; i < 250; i++) log.track('app.error', { message: `e${i}` });
    expect(queue()).toHaveLength(200);
    expect(queue()[0].payload.message).toBe('e50');
    expect(queue()[199].payload.message).toBe('e249');
  });

  it('sends nothing without a machine and tries again after 30 s', async () => {
    let machine: string | null = null;
    const { log, post } = setUp([], () => machine);
    log.track('app.start');
    await vi.advanceTimersByTimeAsync(29999);
    expect(post).not.toHaveBeenCalled();
    machine = 'machine-2';
    await vi.advanceTimersByTimeAsync(1);
    expect(post).toHaveBeenCalledTimes(1);
  });

  it('tries a send every five minutes once started', async () => {
    const { log, sends } = setUp(['lost', 'lost']);
    log.track('app.start');
    await vi.advanceTimersByTimeAsync(0);
    log.start();
    await vi.advanceTimersByTimeAsync(59999);
    expect(sends).toHaveLength(1);
    log.stop();
  });

  it('tracks the exit once, with the session length', async () => {
    const { log, sends } = setUp([]);
    vi.setSystemTime(5000);
    log.exit('pagehide');
    log.exit('beforeunload');
    await vi.advanceTimersByTimeAsync(0);
    expect(sends.flatMap((s) => s.body.events)).toEqual([
      { type: 'app.exit', payload: { platform: 'windows', appVersion: '1.1.0', sessionMs: 5000, reason: 'pagehide' } },
    ]);
  });

  it('cuts message, stack and reason after taking out user folders', async () => {
    const { log, queue } = setUp(['lost']);
    log.track('app.error', { message: 'x'.repeat(600), stack: `at C:\\Users\\张三\\a.js ${'y'.repeat(2100)}`, reason: 'r'.repeat(70) });
    const payload = queue()[0].payload;
    expect([(payload.message as string).length, (payload.stack as string).length, (payload.reason as string).length]).toEqual([500, 2000, 64]);
    expect((payload.stack as string).startsWith('at <user>\\a.js')).toBe(true);
  });

  it.each([
    ['C:\\Users\\bob\\Documents\\a.pgn', '<user>\\Documents\\a.pgn'],
    ['d:\\Users\\李四\\x', '<user>\\x'],
    ['/home/alice/records/b.pgn failed', '<user>/records/b.pgn failed'],
    ['/Users/carol/x', '<user>/x'],
    ['at file:///home/alice/app/index.js:3:1 then', 'at <path> then'],
    ['C:\\Program Files\\Tolvane', 'C:\\Program Files\\Tolvane'],
  ])('redacts %s', (text, wanted) => {
    expect(redact(text)).toBe(wanted);
  });
});
