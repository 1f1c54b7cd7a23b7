// The bridge's diagnostics ring: the last 400 entries in memory, the last 200 kept in browser-local
// storage (written 2000 ms after a change) so they survive a reload of the page.
export const DIAG_STORAGE_KEY = 'tvq.bridge.diag.v1';
const KEPT = 400;
const STORED = 200;
const WRITE_AFTER = 2000;
const DATA_CHARS = 220;

export interface DiagEntry {
  t: number;
  seq: number;
  cat: string;
  msg: string;
  data: string;
}

export interface DiagnosticsOptions {
  storage?: Pick<Storage, 'getItem' | 'setItem'> | null;
  now?: () => number;
  setTimeout?: (fn: () => void, ms: number) => unknown;
  print?: (line: string) => void;
}

function dataText(data: unknown): string {
  if (data === undefined) return '';
  let text: string;
  try {
    text = typeof data === 'string' ? data : (JSON.stringify(data) ?? String(data));
  } catch {
    text = String(data);
  }
  return text.length > DATA_CHARS ? text.slice(0, DATA_CHARS) + '…' : text;
}

export class DiagnosticsRing {
  private entries: DiagEntry[] = [];
  private seq = 0;
  private pending = false;
  private readonly listeners = new Set<(entry: DiagEntry) => void>();
  private readonly storage: DiagnosticsOptions['storage'];
  private readonly now: () => number;
  private readonly later: (fn: () => void, ms: number) => unknown;
  private readonly print: (line: string) => void;

  constructor(options: DiagnosticsOptions = {}) {
    this.storage = options.storage === undefined ? (globalThis.localStorage ?? null) : options.storage;
    this.now = options.now ?? Date.now;
    this.later = options.setTimeout ?? ((fn, ms) => setTimeout(fn, ms));
    this.print = options.print ?? ((line) => console.info(line));
    this.load();
  }

  private load() {
    try {
      const stored = JSON.parse(this.storage?.getItem(DIAG_STORAGE_KEY) ?? '[]');
      if (!Array.isArray(stored)) return;
      this.entries = stored.filter((e) => e && typeof e.seq === 'number').slice(-KEPT);
      this.seq = this.entries.reduce((high, e) => Math.max(high, e.seq), 0);
    } catch {
      this.entries = [];
    }
  }

  add(cat: string | undefined, msg: string, data?: unknown): DiagEntry {
    const entry = { t: this.now(), seq: ++this.seq, cat: cat || '其他', msg, data: dataText(data) };
    this.entries.push(entry);
    if (this.entries.length > KEPT) this.entries.shift();
    this.print('[DIAG][' + entry.cat + '] ' + entry.msg + ' | ' + entry.data);
    for (const listener of [...this.listeners]) listener(entry);
    this.scheduleWrite();
    return entry;
  }

  private scheduleWrite() {
    if (this.pending || !this.storage) return;
    this.pending = true;
    this.later(() => {
      this.pending = false;
      try {
        this.storage!.setItem(DIAG_STORAGE_KEY, JSON.stringify(this.entries.slice(-STORED)));
      } catch {
        // A full or refused storage only costs the copy that survives a reload.
      }
    }, WRITE_AFTER);
  }

  onEntry(listener: (entry: DiagEntry) => void) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  list(): readonly DiagEntry[] {
    return this.entries;
  }
}

// The page's one ring, read back from storage as the page loads; the analyzer writes into it.
export const bridgeDiagnostics = new DiagnosticsRing();
