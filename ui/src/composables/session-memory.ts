// The last game between runs: a copy of the shown game kept in the settings, written at most 800 ms
// after a change and never later than 3000 ms after the first unwritten one (then flushed at once),
// and brought back at start-up.
import { watch } from 'vue';
import { Game, type MoveTreeDocument } from '../packages/chess-game';
import type { useGameStore } from '../stores/game';
import { useSettingsStore } from '../stores/settings';

export const SETTLE_MS = 800;
export const LONGEST_MS = 3000;

export interface SessionCopy {
  fen: string;
  moveTree: MoveTreeDocument;
  metadata: Record<string, string>;
  rule: string;
}

export function sessionCopy(game: Game, rule: string): SessionCopy | null {
  const moves = game.line(mainLineEnd(game)).length;
  if (!moves) return null;
  return {
    fen: game.initialFen, moveTree: game.toDocument(), rule,
    metadata: { MoveCount: String(moves), Round: String(Math.floor(moves / 2)) },
  };
}

function mainLineEnd(game: Game): string {
  let id = game.rootId;
  while (game.node(id).children.length) id = game.node(id).children[0];
  return id;
}

// Schedules the writes of a changing game; `write` gets the game's copy, `flush` forces it out.
export function createSessionWriter(write: () => void, flush: () => void, now: () => number = Date.now) {
  let firstChange: number | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const run = () => {
    const late = firstChange !== null && now() - firstChange >= LONGEST_MS;
    firstChange = null;
    timer = undefined;
    write();
    if (late) flush();
  };
  return {
    changed() {
      const at = now();
      firstChange ??= at;
      clearTimeout(timer);
      timer = setTimeout(run, Math.max(0, Math.min(at + SETTLE_MS, firstChange + LONGEST_MS) - at));
    },
    dispose: () => clearTimeout(timer),
  };
}

// Started once the settings are in; answers the function that ends it.
export function startSessionMemory(store: ReturnType<typeof useGameStore>) {
  const settings = useSettingsStore();
  const writer = createSessionWriter(
    () => {
      const copy = sessionCopy(store.game, String(settings.gameSettings.gameRule ?? ''));
      settings.session.lastGame = copy;
      if (!copy) settings.session.skipped = null;
    },
    () => void settings.flushPersist(),
  );
  // A remembered game with a move comes back at its last move; one that cannot is forgotten.
  const copy = settings.session.lastGame as SessionCopy | null;
  try {
    if (copy?.moveTree && Object.keys(copy.moveTree.nodes ?? {}).length > 1) {
      store.load(Game.fromDocument(copy.moveTree, { variant: 'jieqi' }));
      store.navigate((g) => g.toEnd());
    }
  } catch (error) {
    console.error('恢复上次局面失败:', error);
    settings.session.lastGame = null;
    settings.session.skipped = null;
  }
  const stop = watch(() => store.revision, () => writer.changed());
  return () => {
    stop();
    writer.dispose();
  };
}
