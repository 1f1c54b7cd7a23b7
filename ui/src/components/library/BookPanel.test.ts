// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../../tests/fake-native';
import { httpDouble } from '../../../tests/doubles/http';
import { installBookPanel, settingsSources, useBookPanel } from '../../library/book-panel-view';
import { bookKey, iccsToMoveCode } from '../../packages/chess-library';
import { XIANGQI_START_FEN } from '../../packages/chess-shared';
import { CloudLibraryService } from '../../remote/cloud-library';
import { useSettingsStore } from '../../stores/settings';
import BookPanel from './BookPanel.vue';

const AFTER = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1';
const row = (move: string, score: number, valid = true) =>
  ({ moveCode: String(iccsToMoveCode(move)), score, countWin: 0, countDraw: 0, countLost: 0, valid, memo: '' });

let fake: FakeNative;
let cloudAnswer: string;
let http: ReturnType<typeof httpDouble>;

beforeEach(async () => {
  setActivePinia(createPinia());
  fake = createFakeNative({
    books: { '/b/main.obk': { [bookKey(XIANGQI_START_FEN)]: [row('b0c2', 20), row('h2e2', 50), row('a3a4', -300, false)] } },
  });
  window.tvShell = fake.shell;
  await useSettingsStore().initialize();
  useSettingsStore().library.activeLibraryPath = '/b/main.obk';
  cloudAnswer = 'move:h2e2,score:48|move:c3c4,score:30|move:g3g4,score:??';
  http = httpDouble({ 'GET /chessdb.php': () => ({ data: cloudAnswer }) });
  installBookPanel(settingsSources(new CloudLibraryService('https://db.test', http.adapter)));
});
afterEach(async () => {
  await useSettingsStore().flushPersist();
  delete window.tvShell;
});

async function shown(props: Record<string, unknown>) {
  const panel = mount(BookPanel, { props: { fen: XIANGQI_START_FEN, jieqi: false, ...props } });
  await flushPromises();
  return panel;
}
const rows = (panel: Awaited<ReturnType<typeof shown>>) =>
  panel.findAll('[data-book-move]').map((li) => li.findAll('span').map((s) => s.text()).slice(0, 3).join('|'));
const bookCalls = () => fake.calls.filter(([name]) => name.startsWith('book_'));

describe('book panel', () => {
  it('lists the local book, then the cloud moves it lacks, by score, in Chinese notation', async () => {
    const panel = await shown({});
    expect(rows(panel)).toEqual(['炮二平五|50|本地库', '兵七进一|30|云库', '马八进七|20|本地库', '兵三进一|0|云库', '兵九进一|-300|本地库']);
    expect(http.seen[0].params).toMatchObject({ action: 'queryall', board: XIANGQI_START_FEN });
    expect(http.seen[0].timeout).toBe(5000);
  });

  it.each([
    // A move is played when the book does not advise against it.
    ['h2e2', ['h2e2']],
    ['g3g4', ['g3g4']],
    ['a3a4', []],
  ])('a click on %s plays %j', async (move, played) => {
    const panel = await shown({});
    await panel.find(`[data-book-move="${move}"]`).trigger('click');
    expect(panel.emitted('play')?.map((e) => e[0]) ?? []).toEqual(played);
  });

  it('asks nothing and shows nothing in a Jieqi game', async () => {
    const panel = await shown({ jieqi: true });
    expect(panel.findAll('[data-book-move]')).toHaveLength(0);
    expect(bookCalls()).toEqual([]);
    expect(http.seen).toEqual([]);
  });

  it('keeps the cloud answer of a position for the session, and asks again once the memory is emptied', async () => {
    const panel = await shown({});
    await panel.setProps({ fen: AFTER });
    await flushPromises();
    await panel.setProps({ fen: XIANGQI_START_FEN });
    await flushPromises();
    expect(http.seen.map((r) => r.params.board)).toEqual([XIANGQI_START_FEN, AFTER]);
    cloudAnswer = 'unknown';
    useBookPanel().clearCloudMemory();
    await flushPromises();
    expect(http.seen).toHaveLength(3);
    expect(rows(panel)).toEqual(['炮二平五|50|本地库', '马八进七|20|本地库', '兵九进一|-300|本地库']);
  });

  it('shows the other book when one fails, and only the answer for the latest position', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    useSettingsStore().library.activeLibraryPath = '/b/gone.obk';
    const panel = await shown({});
    expect(rows(panel)).toEqual(['炮二平五|48|云库', '兵七进一|30|云库', '兵三进一|0|云库']);
    expect(warn.mock.calls[0][0]).toBe('本地库查询失败:');
    http = httpDouble({ 'GET /chessdb.php': (r) => ({ data: r.params.board === AFTER ? 'move:h9g7,score:1' : cloudAnswer, delayMs: r.params.board === AFTER ? 5 : 50 }) });
    installBookPanel(settingsSources(new CloudLibraryService('https://db.test', http.adapter)));
    const late = mount(BookPanel, { props: { fen: XIANGQI_START_FEN, jieqi: false } });
    await late.setProps({ fen: AFTER });
    await vi.waitFor(() => expect(http.seen).toHaveLength(2));
    await new Promise((r) => setTimeout(r, 80));
    expect(rows(late)).toEqual(['马8进7|1|云库']);
    warn.mockRestore();
  });

  it('heads the list with the bridge\'s book hit on the shown position', async () => {
    const hit = { librarySource: 'local', bestmove: 'h2e2', moveCount: 3, fen: XIANGQI_START_FEN, moves: [] };
    const panel = await shown({ hit });
    expect(panel.find('[data-text="book-hit"]').text()).toBe('库命中 本地库 · 炮二平五 · 3 着');
    await panel.setProps({ fen: AFTER });
    expect(panel.find('[data-text="book-hit"]').exists()).toBe(false);
  });
});
