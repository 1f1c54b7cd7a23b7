// The engine on the game page: continuous analysis of the shown game in analysis mode, scores
// written onto the analysed move, the engine's suggestion arrows, and the engine playing a side.
import { inject, provide, reactive, watch, type InjectionKey } from 'vue';
import { EngineBoard, type MoveScore } from '../engine/analysis-controller';
import { boardGame } from '../engine/board-link';
import { useEngineFront } from '../engine/engine-front';
import { schemeSearchOptions } from '../engine/search-options';
import { suggestionArrows } from '../engine/suggestion-arrows';
import { positionFen, queryForbiddenMoves, ruleFor } from '../packages/chess-game';
import type { useGameStore } from '../stores/game';
import { useEngineStore } from '../stores/engine';
import { useSettingsStore } from '../stores/settings';
import { activeTimeScheme } from '../stores/settings-document';

type GameStore = ReturnType<typeof useGameStore>;
const ENGINE_BOARD: InjectionKey<EngineBoard> = Symbol('engine-board');

// The engine panel's toggles reach the page's engine board through this.
export const injectEngineBoard = () => inject(ENGINE_BOARD, null);

// Onto the current move when it still leads to the analysed position.
function writeScore(store: GameStore, fen: string, score: MoveScore) {
  const node = store.game.node();
  if (!node.notation || positionFen(store.game.position) !== fen) return;
  node.score = score.score;
  node.mate = score.mate ?? null;
  node.depth = score.depth ?? null;
  node.time = score.time ?? null;
}

export function useEngineBoard(store: GameStore) {
  const settings = useSettingsStore();
  const engines = useEngineStore();
  const front = useEngineFront();
  const multipv = () => Number(settings.engineSearch.multipv) || 1;
  const board = reactive(new EngineBoard(front, {
    game: () => {
      const searched = store.fen;
      const rule = ruleFor(store.position.variant, String(settings.gameSettings.gameRule ?? ''));
      return boardGame(searched, () => store.fen === searched, (move) => {
        const answer = queryForbiddenMoves(store.game, move, rule);
        return answer.forbiddenMoves.length ? { code: answer.code ?? 'ILLEGAL', forbiddenMoves: answer.forbiddenMoves } : null;
      });
    },
    searchOptions: () => ({ ...schemeSearchOptions(activeTimeScheme(settings.document()), 'analysis'), ...(multipv() > 1 ? { multipv: multipv() } : {}) }),
    writeScore: (fen, score) => writeScore(store, fen, score),
    play: async (move) => {
      const outcome = store.makeMove(move);
      if (!outcome.ok) throw new Error(outcome.message);
    },
    waitForSwitch: () => engines.waitForSwitch(),
  })) as EngineBoard;
  provide(ENGINE_BOARD, board);

  // Analysis takes the engine from the bridge and stops automatic clicking while it lasts.
  watch(() => settings.bridge.analysisMode, (on) => {
    settings.bridge.autoClick = !on;
    void board.setUse(on ? 'analysis' : 'game');
  }, { immediate: !!settings.bridge.analysisMode });
  watch(() => store.fen, () => board.positionChanged());
  watch(() => front.state.engineId, () => board.engineChanged());
  watch(
    [() => front.state.lines, () => front.state.searchFen, () => store.fen, multipv],
    () => store.setArrows(suggestionArrows(front.state.lines, multipv(), store.fen, front.state.searchFen)),
  );
  return board;
}
