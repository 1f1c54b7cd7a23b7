// Keeping the games the bridge followed: each game is one stored record, named and identified at
// its first save, and, when asked, one PGN file in the records folder that later saves overwrite.
import { fileCommands, systemCommands } from '../native/wrappers';
import { recordFromGame, type Game } from '../packages/chess-game';
import { writeManual } from '../packages/chess-manual';
import { uuid } from '../packages/chess-shared';
import type { useRecordStore } from '../stores/records';
import { stamp } from './record-files';

const UNSAFE_IN_NAMES = /[\\/:*?"<>|]/g;

export interface BridgeGameSaverOptions {
  store: ReturnType<typeof useRecordStore>;
  autoSaveFile: () => boolean;
  windowTitle: () => string | null;
  now?: () => Date;
}

export function createBridgeGameSaver(options: BridgeGameSaverOptions) {
  const now = options.now ?? (() => new Date());
  const named = new WeakMap<Game, { manualId: string; name: string; file?: string }>();

  return async function saveBridgeGame(game: Game) {
    if (!game.line().length) return;
    let identity = named.get(game);
    if (!identity) {
      identity = { manualId: uuid(), name: `TV_${stamp(now())}` };
      named.set(game, identity);
    }
    const record = recordFromGame(game, { manualId: identity.manualId, name: identity.name, metadata: { Mode: 'bridge', Title: identity.name } });
    try {
      await options.store.save(record);
    } catch (error) {
      console.error('[useGameController] 保存棋谱失败:', error);
    }
    if (!options.autoSaveFile()) return;
    try {
      if (!identity.file) {
        const title = (options.windowTitle() || '连线棋谱').replace(UNSAFE_IN_NAMES, '_').trim();
        identity.file = `${await systemCommands.getInstallDir()}/manual/${title}_${stamp(now())}.pgn`;
      }
      await fileCommands.createDirectory(identity.file.slice(0, identity.file.lastIndexOf('/')));
      await fileCommands.writeTextFile(identity.file, writeManual('pgn', record) as string);
    } catch (error) {
      console.error('自动保存棋谱文件失败:', error);
    }
  };
}
