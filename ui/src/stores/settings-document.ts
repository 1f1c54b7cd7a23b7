// The settings document: its nine groups with their defaults, the merge of a stored document, the
// repairs and migrations of older forms, and the time schemes.
import { uuid } from '../packages/chess-shared';

export interface StepTime {
  opening: { enabled: boolean; rounds: number; seconds: number };
  elapsed: { enabled: boolean; minutes: number; seconds: number };
}

export interface TimeScheme {
  id: string;
  name: string;
  // Bit 1 limits by depth, bit 2 by time, bit 4 saves time automatically.
  searchFlags: number;
  searchDepth: number;
  searchTime: number;
  stepTime: StepTime;
}

type Group = Record<string, any>;
export interface SettingsDocument {
  app: Group;
  gameSettings: Group;
  bridge: Group;
  engine: Group;
  engineSearch: Group;
  time: { schemes: TimeScheme[]; activeSchemeId: string; [key: string]: unknown };
  library: Group;
  vision: Group;
  session: Group;
}

export const GROUPS = ['app', 'gameSettings', 'bridge', 'engine', 'engineSearch', 'time', 'library', 'vision', 'session'] as const;
// This build plays Jieqi only.
export const LOCKED_VARIANT = 'jieqi';

export function defaultTimeScheme(): TimeScheme {
  return {
    id: 'timeDefault', name: '标准 18层', searchFlags: 3, searchDepth: 18, searchTime: 1000,
    stepTime: { opening: { enabled: false, rounds: 5, seconds: 5 }, elapsed: { enabled: false, minutes: 6, seconds: 0.5 } },
  };
}

export function defaultSettings(): SettingsDocument {
  return {
    app: { version: null, ignoreVersion: null },
    gameSettings: {
      showCoord: false, boardSkin: 'default', pieceSkin: 'default', soundEnabled: true, showArrow: true,
      knightArrowElbow: false, gameRule: 'tencent', variant: LOCKED_VARIANT,
    },
    bridge: {
      currentSchemeId: 'generic', autoClick: true, analysisMode: false, autoSaveGame: true, boardWindowNotify: true,
      selectedWindow: null, selectedBoard: null,
    },
    engine: { activeEngineId: '', activeEngineIdJieqi: '' },
    engineSearch: { ponderEnabled: false, priority: 'below_normal', pvHoverPreview: true, multipv: 1 },
    time: { schemes: [defaultTimeScheme()], activeSchemeId: '' },
    library: { activeLibraryPath: '', cloudLibraryEnabled: true, cloudTimeout: 5000, maxBookRound: 50, moveSelectionStrategy: 'bestScore' },
    vision: { server: 'cloud' },
    session: { lastGame: null, skipped: null },
  };
}

const isObject = (v: unknown): v is Group => !!v && typeof v === 'object' && !Array.isArray(v);

// Each group the stored document has is copied over the current one key by key.
export function mergeStored(current: SettingsDocument, stored: unknown): SettingsDocument {
  const next = structuredClone(current);
  if (!isObject(stored)) return next;
  for (const group of GROUPS) {
    if (isObject(stored[group])) Object.assign(next[group], structuredClone(stored[group]));
  }
  return next;
}

export function repairVariant(doc: SettingsDocument, locked: string | null = LOCKED_VARIANT): void {
  const game = doc.gameSettings;
  if (game.gameRule === 'jieqi') {
    game.variant = 'jieqi';
    game.gameRule = 'tencent';
  } else if (game.jieqi === true) {
    game.variant = 'jieqi';
  } else if (game.variant !== 'jieqi') {
    game.variant = 'xq';
  }
  if (locked) game.variant = locked;
  delete game.jieqi;
}

export function migrateTimeSettings(doc: SettingsDocument): void {
  const search = doc.engineSearch;
  if (doc.bridge.stepTime !== undefined) {
    search.stepTime = doc.bridge.stepTime;
    delete doc.bridge.stepTime;
  }
  if (search.stepTime?.opening?.seconds === 15) search.stepTime.opening.seconds = 5;
  for (const scheme of doc.time.schemes ?? []) if (scheme.name === '默认') scheme.name = defaultTimeScheme().name;
  if ('searchMode' in search || 'stepTime' in search) {
    const scheme = defaultTimeScheme();
    if (search.searchDepth !== undefined) scheme.searchDepth = search.searchDepth;
    if (search.searchTime !== undefined) scheme.searchTime = search.searchTime;
    if (search.stepTime !== undefined) scheme.stepTime = search.stepTime;
    for (const key of ['searchMode', 'dynamicTime', 'searchDepth', 'searchTime', 'stepTime']) delete search[key];
    doc.time.schemes = [scheme];
    doc.time.activeSchemeId = '';
  }
}

const OLD_CONNECTION_KEYS = ['interactMode', 'pollInterval', 'autoRestart'];

export const needsConnectionMigration = (doc: SettingsDocument) => OLD_CONNECTION_KEYS.some((k) => k in doc.bridge);

// The scheme that takes over the old connection fields, under the first free name.
export function migratedScheme(bridge: Group, takenNames: string[]): Record<string, unknown> {
  let name = '我的方案';
  for (let n = 2; takenNames.includes(name); n++) name = `我的方案${n}`;
  const autoRestart = isObject(bridge.autoRestart) ? bridge.autoRestart : {};
  const templates: unknown[] = Array.isArray(autoRestart.templates) ? autoRestart.templates : [];
  return {
    format: 'tolvane-scheme', version: 1, id: name, name, sortNum: 10,
    window: { title: bridge.selectedWindow?.title ?? '', className: bridge.selectedWindow?.className ?? '' },
    recognize: { mode: 'stable' },
    move: { interactMode: bridge.interactMode, pollInterval: bridge.pollInterval },
    actions: {
      autoRestart: { enabled: autoRestart.enabled ?? false, templates: templates.map(() => ({ png: '' })) },
      clickPointsEnabled: false,
      clickPoints: [],
    },
  };
}

export function dropOldConnectionFields(doc: SettingsDocument): void {
  for (const key of OLD_CONNECTION_KEYS) delete doc.bridge[key];
}

// Time schemes ------------------------------------------------------------------------------

export function activeTimeScheme(doc: SettingsDocument): TimeScheme {
  const schemes = doc.time.schemes ?? [];
  return schemes.find((s) => s.id === doc.time.activeSchemeId) ?? schemes[0] ?? defaultTimeScheme();
}

export function upsertTimeScheme(doc: SettingsDocument, scheme: TimeScheme): void {
  // At least one of the two limits stays on.
  const fixed = scheme.searchFlags & 3 ? scheme : { ...scheme, searchFlags: scheme.searchFlags | 1 };
  const at = doc.time.schemes.findIndex((s) => s.id === scheme.id);
  if (at >= 0) doc.time.schemes[at] = fixed;
  else doc.time.schemes.push(fixed);
}

export function removeTimeScheme(doc: SettingsDocument, id: string): void {
  if (doc.time.schemes.length <= 1) throw new Error('至少保留一套时间方案');
  doc.time.schemes = doc.time.schemes.filter((s) => s.id !== id);
  if (doc.time.activeSchemeId === id) doc.time.activeSchemeId = '';
}

export function newTimeScheme(from?: TimeScheme): TimeScheme {
  const base = structuredClone(from ?? defaultTimeScheme());
  return { ...base, id: uuid(), name: from ? `${from.name}副本` : '新方案' };
}
