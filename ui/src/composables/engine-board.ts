// The engine on the game page: analysis mode from the settings, the shown position, and the
// active engine, joined to the engine service.
import { ref, watch } from 'vue';
import { EngineBoard, type MoveScore } from '../engine/analysis-controller';
import { boardGame } from '../engine/board-link';
import { useEngineFront } from '../engine/engine-front';
import { schemeSearchOptions } from '../engine/search-options';
import { useEngineStore } from '../stores/engine';
import { useSettingsStore } from '../stores/settings';
import { activeTimeScheme } from '../stores/settings-document';

export interface ShownGame {
  fen(): string;
  play(move: string): Promise<void>;
  writeScore(fen: string, score: MoveScore): void;
}

export function useEngineBoard(shown: ShownGame) {
  const settings = useSettingsStore();
  const engines = useEngineStore();
  const front = useEngineFront();
  const fen = ref(shown.fen());
  const board = new EngineBoard(front, {
    game: () => {
      const searched = shown.fen();
      return boardGame(searched, () => shown.fen() === searched);
    },
    searchOptions: () => {
      const multipv = Number(settings.engineSearch.multipv) || 1;
      return { ...schemeSearchOptions(activeTimeScheme(settings.document()), 'analysis'), ...(multipv > 1 ? { multipv } : {}) };
    },
    writeScore: (at, score) => shown.writeScore(at, score),
    play: (move) => shown.play(move),
    waitForSwitch: () => engines.waitForSwitch(),
  });

  // Analysis takes the engine from the bridge and stops automatic clicking while it lasts.
  watch(() => settings.bridge.analysisMode, (on) => {
    settings.bridge.autoClick = !on;
    void board.setUse(on ? 'analysis' : 'game');
  }, { immediate: !!settings.bridge.analysisMode });
  watch(() => front.state.engineId, () => board.engineChanged());

  return {
    board,
    positionChanged() {
      fen.value = shown.fen();
      board.positionChanged();
    },
    fen,
  };
}
