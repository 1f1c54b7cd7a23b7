// Connection scheme documents: the form a stored scheme is opened in (older files carried over),
// a new blank scheme, and the order schemes are listed in.
export const GENERIC_SCHEME_ID = 'generic';
export const NEW_SCHEME_NAME = '新方案';
const MIN_DELAY_MS = 20;
const MAX_DELAY_MS = 5000;
const DEFAULT_DELAY_MS = 50;

type Group = Record<string, any>;

export interface ClickPoint {
  name: string;
  x: number;
  y: number;
  w?: number;
  h?: number;
  png?: string;
  baseWidth: number;
  baseHeight: number;
}

export interface RestartTemplate {
  png: string;
  x?: number;
  y?: number;
  w?: number;
  h?: number;
  baseWidth?: number;
  baseHeight?: number;
}

export interface Scheme {
  format: string;
  version: number;
  id: string;
  name: string;
  sortNum?: number;
  builtin?: boolean;
  legacyId?: string;
  window: { title?: string; className?: string; [key: string]: unknown };
  recognize: { mode?: 'fast' | 'stable'; [key: string]: unknown };
  move: { interactMode?: string; pollInterval?: number; moveDelay?: number; autoMateMove?: boolean; [key: string]: unknown };
  actions: {
    autoRestart?: { enabled: boolean; templates: RestartTemplate[] };
    clickPointsEnabled?: boolean;
    clickPoints?: ClickPoint[];
    [key: string]: unknown;
  };
  [key: string]: unknown;
}

const group = (value: unknown): Group => (value && typeof value === 'object' && !Array.isArray(value) ? { ...(value as Group) } : {});

export const clampDelay = (ms: number) => Math.min(MAX_DELAY_MS, Math.max(MIN_DELAY_MS, Math.round(ms)));

// A copy of a stored scheme in today's form; the stored object is left as it was.
export function normalizeScheme(stored: Scheme): Scheme {
  // Schemes are plain JSON; a copy through JSON also unwraps reactive objects.
  const scheme = JSON.parse(JSON.stringify(stored)) as Scheme;
  const window = group(scheme.window);
  const recognize = group(scheme.recognize);
  const move = group(scheme.move);
  const actions = group(scheme.actions);

  if (typeof move.autoMateMove !== 'boolean') move.autoMateMove = recognize.resolveMeeting === true;
  delete recognize.resolveMeeting;
  if (typeof move.moveDelay === 'number' && Number.isFinite(move.moveDelay)) move.moveDelay = clampDelay(move.moveDelay);
  else move.moveDelay = typeof move.speedFactor === 'number' && move.speedFactor >= 1 ? Math.min(move.speedFactor * 50, MAX_DELAY_MS) : DEFAULT_DELAY_MS;
  delete move.speedFactor;
  recognize.mode ??= 'stable';

  const restart = group(actions.autoRestart);
  actions.autoRestart = { ...restart, enabled: restart.enabled ?? false, templates: Array.isArray(restart.templates) ? restart.templates : [] };
  actions.clickPoints ??= Array.isArray(actions.extraClicks) ? actions.extraClicks : [];
  actions.clickPointsEnabled ??= !!actions.extraClicksEnabled;
  delete actions.extraClicks;
  delete actions.extraClicksEnabled;
  return { ...scheme, window, recognize, move, actions } as Scheme;
}

// "新方案", or "新方案2", "新方案3", … when taken; filed after every other scheme.
export function blankScheme(existing: Scheme[]): Scheme {
  const names = new Set(existing.flatMap((s) => [s.name, s.id]));
  let name = NEW_SCHEME_NAME;
  for (let n = 2; names.has(name); n++) name = `${NEW_SCHEME_NAME}${n}`;
  const highest = Math.max(0, ...existing.map((s) => (typeof s.sortNum === 'number' ? s.sortNum : 0)));
  return {
    format: 'tolvane-scheme', version: 1, id: name, name, sortNum: highest + 10,
    window: { title: '', className: '' },
    recognize: { mode: 'stable' },
    move: { interactMode: 'auto', pollInterval: 300 },
    actions: { autoRestart: { enabled: false, templates: [] }, clickPointsEnabled: false, clickPoints: [] },
  };
}

const collator = new Intl.Collator('zh-CN');

export const sortSchemes = (schemes: Scheme[]) =>
  [...schemes].sort((a, b) => (a.sortNum ?? 0) - (b.sortNum ?? 0) || collator.compare(a.name ?? '', b.name ?? ''));
