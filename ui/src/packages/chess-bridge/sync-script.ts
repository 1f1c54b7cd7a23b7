// Test helpers: screens as the recogniser reports them, and a synchroniser that applies its events.
import { placementText, type Side } from '../chess-shared';
import { Game, type Variant } from '../chess-game';
import { GameSync } from './game-sync';
import type { SyncEvent, SyncSnapshot } from './sync-types';

// The recognised FEN: the placement and the user's side, no pool.
export const screenOf = (game: Game, mySide: Side = 'w') => `${placementText(game.position.board)} ${mySide}`;

export function scriptedSync(variant: Variant) {
  const lines: string[] = [];
  const record = (...args: unknown[]) => lines.push(args.map(String).join(' '));
  let clock = 0;
  const sync = new GameSync({ variant, logger: { info: record, warn: record, error: record }, now: () => clock });
  const see = (fen: string, extra: Partial<SyncSnapshot> = {}): SyncEvent => {
    clock = extra.timestamp ?? clock + 100;
    const event = sync.update({ fen, timestamp: clock, source: 'test', recognitionSource: 'full', ...extra });
    if (['newGame', 'move', 'undo'].includes(event.event)) sync.commit(event);
    return event;
  };
  return { sync, lines, see, setClock: (t: number) => (clock = t), clock: () => clock };
}
