import { describe, expect, it } from 'vitest';
import { EngineStatus, type EngineService } from '../packages/chess-engine';
import { analysisConfig, analyzerEngine } from './bridge-analysis';

describe('the bridge recommendation sources', () => {
  it('reads the analysis settings from the time scheme and the library, with defaults', () => {
    expect(analysisConfig({ time: { searchFlags: 2, searchDepth: 12, searchTime: 3000 }, engineSearch: { ponderEnabled: true }, library: { moveSelectionStrategy: 'randomTop', maxBookRound: 30, cloudTimeout: 4000 } }))
      .toEqual({ searchFlags: 2, searchDepth: 12, searchTime: 3000, ponderEnabled: true, moveSelectionStrategy: 'randomTop', maxBookRound: 30, cloudTimeout: 4000 });
    expect(analysisConfig({ engineSearch: {}, library: {} }))
      .toEqual({ searchFlags: 0, searchDepth: 18, searchTime: 0, ponderEnabled: false, moveSelectionStrategy: 'bestScore', maxBookRound: null, cloudTimeout: 5000 });
  });

  it.each([
    [EngineStatus.IDLE, [false, true, false]],
    [EngineStatus.SEARCHING, [true, false, false]],
    [EngineStatus.PONDERING, [false, false, true]],
  ])('reports the engine status %s', (status, flags) => {
    const engine = analyzerEngine({ status } as unknown as EngineService);
    expect([engine.isSearching, engine.isIdle, engine.isPondering]).toEqual(flags);
  });
});
