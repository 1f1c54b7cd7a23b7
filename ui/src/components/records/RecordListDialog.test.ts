// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import TDesign from 'tdesign-vue-next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../../tests/fake-native';
import { confirm } from '../../confirm';
import { Game, recordFromGame, type RecordDocument } from '../../packages/chess-game';
import { JIEQI_START_FEN, XIANGQI_START_FEN } from '../../packages/chess-shared';
import { useGameStore } from '../../stores/game';
import { toast } from '../../toast';
import RecordListDialog from './RecordListDialog.vue';

vi.mock('../../confirm', () => ({ confirm: vi.fn() }));

let fake: FakeNative;
let toasts: string[];
beforeEach(() => {
  setActivePinia(createPinia());
  fake = createFakeNative();
  window.tvShell = fake.shell;
  document.body.innerHTML = '';
  toasts = [];
  for (const kind of ['success', 'error'] as const) vi.spyOn(toast, kind).mockImplementation((text: string) => void toasts.push(text));
  // The page's canvas draws nothing here: every cover takes its failure text.
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.stubGlobal('fetch', () => Promise.reject(new Error('offline')));
});
afterEach(() => {
  delete window.tvShell;
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function jieqiRecord(metadata: Record<string, string>, moves = ['h2e2', 'h7e7']): RecordDocument {
  const game = new Game(JIEQI_START_FEN, { variant: 'jieqi' });
  for (const move of moves) game.play(move);
  game.toStart();
  return JSON.parse(JSON.stringify(recordFromGame(game, { metadata })));
}

async function open(records: RecordDocument[]) {
  fake.parts.manual.manuals = records as never[];
  const wrapper = mount(RecordListDialog, { props: { visible: true }, global: { plugins: [TDesign] }, attachTo: document.body });
  await flushPromises();
  return wrapper;
}

// The named command fails with the given text from now on.
function failing(command: string, text: string) {
  const invoke = fake.shell.invoke;
  fake.shell.invoke = (name, args) => (name === command ? Promise.reject(text) : invoke(name, args));
}

const list = () => document.querySelector('[data-dialog="record-list"]')!;
const rowIds = () => [...list().querySelectorAll('[data-record]')].map((row) => row.getAttribute('data-record'));
const cells = (id: string) => [...list().querySelectorAll(`[data-record="${id}"] [data-column]`)].map((cell) => cell.textContent);
const click = async (id: string, action: string) => {
  (list().querySelector(`[data-record="${id}"] [data-action="${action}"]`) as HTMLElement).click();
  await flushPromises();
};

describe('棋谱列表', () => {
  it('lists the stored records with their columns, "--" for what they lack and a cover each', async () => {
    const bridge = jieqiRecord({ Mode: 'bridge', Title: 'TV_20261231_120000' });
    bridge.name = 'TV_20261231_120000';
    const full = jieqiRecord({ Title: '决赛', Opening: '中炮对屏风马', WhitePlayer: '甲', BlackPlayer: '乙', Result: '红先负', MoveCount: '2', EventRound: '5', Source: '网络' });
    await open([bridge, full]);
    expect([...list().querySelectorAll('th')].map((th) => th.textContent)).toEqual(
      ['棋谱封面', '棋谱名称', '开局', '红方', '黑方', '结果', '步数', '轮次', '来源', '操作']);
    expect(cells(bridge.manualId)).toEqual(['TV_20261231_120000', '--', '--', '--', '--', '--', '--', '--']);
    expect(cells(full.manualId)).toEqual(['决赛', '中炮对屏风马', '甲', '乙', '黑胜', '2', '5', '网络']);
    expect(list().querySelector(`[data-record="${bridge.manualId}"]`)!.getAttribute('data-mode')).toBe('bridge');
    expect(list().querySelector(`[data-record="${bridge.manualId}"] [data-cover]`)!.textContent).toBe('封面生成失败');
    expect(fake.calls.map(([name]) => name)).toEqual(['manual_list']);
  });

  it('shows ten records a page', async () => {
    const records = Array.from({ length: 12 }, (_, i) => jieqiRecord({ Title: `第${i + 1}局` }));
    await open(records);
    expect(rowIds()).toEqual(records.slice(0, 10).map((r) => r.manualId));
    (list().querySelector('.t-pagination__number:not(.t-is-current)') as HTMLElement).click();
    await flushPromises();
    expect(rowIds()).toEqual(records.slice(10).map((r) => r.manualId));
  });

  it.each([
    ['confirmed', true, 1],
    ['declined', false, 2],
  ])('deletes a record once the question is %s', async (_, answer, left) => {
    vi.mocked(confirm).mockResolvedValue(answer);
    const records = [jieqiRecord({ Title: '一' }), jieqiRecord({ Title: '二' })];
    await open(records);
    await click(records[0].manualId, 'delete-record');
    expect(confirm).toHaveBeenLastCalledWith('是否删除棋谱?');
    expect(rowIds()).toHaveLength(left);
    expect(fake.parts.manual.manuals).toHaveLength(left);
  });

  it('keeps its rows and says why when a deletion fails', async () => {
    vi.mocked(confirm).mockResolvedValue(true);
    const records = [jieqiRecord({ Title: '一' })];
    await open(records);
    failing('manual_delete', '写入失败');
    await click(records[0].manualId, 'delete-record');
    expect(rowIds()).toEqual([records[0].manualId]);
    expect(console.error).toHaveBeenCalledWith('删除棋谱失败:', expect.objectContaining({ message: '写入失败' }));
    expect(toasts).toEqual(['写入失败']);
  });

  it.each([
    ['a Jieqi record', jieqiRecord({ Title: '揭棋' }), '棋谱已加载', false],
    ['a xiangqi record', JSON.parse(JSON.stringify(recordFromGame(new Game(XIANGQI_START_FEN)))), '当前版本只支持揭棋棋谱', true],
  ])('opens %s into the board through the loading checks', async (_, record, said, stays) => {
    const wrapper = await open([record]);
    const before = useGameStore().game;
    await click(record.manualId, 'open-record');
    expect(toasts).toEqual([said]);
    expect(useGameStore().game === before).toBe(stays);
    expect(wrapper.emitted('update:visible')?.at(-1)).toEqual(stays ? undefined : [false]);
  });

  it('previews a record read-only: its fields and moves, no saving', async () => {
    const record = jieqiRecord({ Title: '预览局', WhitePlayer: '甲', Result: '2' });
    await open([record]);
    await click(record.manualId, 'preview-record');
    const editor = document.querySelector('[data-dialog="record-editor"]')!;
    expect(editor.getAttribute('data-readonly')).toBe('true');
    expect((editor.querySelector('[data-field="WhitePlayer"] input') as HTMLInputElement).value).toBe('甲');
    expect((editor.querySelector('[data-field="name"] input') as HTMLInputElement).readOnly).toBe(true);
    expect(editor.querySelector('[data-field="Result"] .t-is-checked')!.textContent).toBe('红胜');
    expect([...editor.querySelectorAll('[data-list="record-moves"] li')].map((li) => li.textContent)).toHaveLength(2);
    expect(editor.closest('.t-dialog')!.querySelector('[data-action="close-editor"]')).not.toBeNull();
    expect(editor.closest('.t-dialog')!.querySelector('[data-action="save-record-fields"]')).toBeNull();
  });

  it('keeps the previous rows when the list cannot be read again', async () => {
    const records = [jieqiRecord({ Title: '一' })];
    const wrapper = await open(records);
    failing('manual_list', '读取失败');
    await wrapper.setProps({ visible: false });
    await wrapper.setProps({ visible: true });
    await flushPromises();
    expect(rowIds()).toEqual([records[0].manualId]);
    expect(console.error).toHaveBeenCalledWith('[ManualList] 加载棋谱列表失败:', expect.objectContaining({ message: '读取失败' }));
    expect(toasts).toEqual(['读取失败']);
  });
});
