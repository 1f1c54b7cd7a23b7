// @vitest-environment happy-dom
import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../tests/fake-native';
import { Game } from '../packages/chess-game';
import { JIEQI_START_FEN } from '../packages/chess-shared';
import { useGameStore } from '../stores/game';
import { useSettingsStore } from '../stores/settings';
import { createSessionWriter, sessionCopy, SETTLE_MS, startSessionMemory } from './session-memory';

let fake: FakeNative;
beforeEach(() => {
  setActivePinia(createPinia());
  fake = createFakeNative();
  window.tvShell = fake.shell;
});
afterEach(() => {
  vi.useRealTimers();
  delete window.tvShell;
  vi.restoreAllMocks();
});

const played = (...moves: string[]) => {
  const game = new Game(JIEQI_START_FEN, { variant: 'jieqi' });
  moves.forEach((m) => game.play(m));
  return game;
};

describe('session memory', () => {
  it('writes a game changed every 500 ms for 4 s at 3000 ms, flushed, and 800 ms after the last change', async () => {
    vi.useFakeTimers();
    const writes: [number, string][] = [];
    const writer = createSessionWriter(() => writes.push([Date.now(), 'write']), () => writes.push([Date.now(), 'flush']));
    const start = Date.now();
    for (let t = 0; t <= 4000; t += 500) {
      writer.changed();
      await vi.advanceTimersByTimeAsync(t < 4000 ? 500 : 0);
    }
    await vi.advanceTimersByTimeAsync(1000);
    expect(writes.map(([at, what]) => [at - start, what])).toEqual([[3000, 'write'], [3000, 'flush'], [4800, 'write']]);
  });

  it.each([
    [[], null],
    [['h2e2'], { MoveCount: '1', Round: '0' }],
    [['h2e2', 'h7e7', 'b2c2'], { MoveCount: '3', Round: '1' }],
  ])('copies a game of %j moves', (moves, metadata) => {
    const copy = sessionCopy(played(...moves), 'tencent');
    expect(copy && { ...copy.metadata, fen: copy.fen, rule: copy.rule }).toEqual(metadata && { ...metadata, fen: JIEQI_START_FEN, rule: 'tencent' });
  });

  async function mountMemory() {
    await useSettingsStore().initialize();
    return startSessionMemory(useGameStore());
  }

  it('brings the remembered game back at its last move', async () => {
    fake.parts.setting = { session: { lastGame: sessionCopy(played('h2e2', 'h7e7'), 'jieqi'), skipped: null } };
    await mountMemory();
    expect(useGameStore().game.line().map((n) => n.notation?.slice(0, 4))).toEqual(['h2e2', 'h7e7']);
  });

  it('forgets a remembered game that cannot be read', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    fake.parts.setting = { session: { lastGame: { fen: 'x', moveTree: { rootId: 'r', initialFen: 'bad', nodes: { r: {}, m: {} } } }, skipped: { gameId: 'r', ids: [] } } };
    await mountMemory();
    expect(error.mock.calls[0][0]).toBe('恢复上次局面失败:');
    expect(useSettingsStore().session).toMatchObject({ lastGame: null, skipped: null });
  });

  it('clears the memory for a game without moves', async () => {
    vi.useFakeTimers();
    fake.parts.setting = { session: { lastGame: sessionCopy(played('h2e2'), 'jieqi'), skipped: { gameId: 'g', ids: ['a'] } } };
    await mountMemory();
    useGameStore().start();
    await vi.advanceTimersByTimeAsync(SETTLE_MS);
    expect(useSettingsStore().session).toMatchObject({ lastGame: null, skipped: null });
  });
});
