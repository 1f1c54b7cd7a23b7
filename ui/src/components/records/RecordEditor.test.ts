// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import TDesign from 'tdesign-vue-next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Game, recordFromGame } from '../../packages/chess-game';
import { JIEQI_START_FEN } from '../../packages/chess-shared';
import { editedRecord, openDialogs } from '../../views/game/dialogs';
import { editShownRecord, setShownMetadata, shownRecord } from '../../views/game/record-actions';
import RecordEditor from './RecordEditor.vue';

beforeEach(() => {
  setActivePinia(createPinia());
  document.body.innerHTML = '';
  // The board's pictures are not served here.
  vi.stubGlobal('fetch', () => Promise.reject(new Error('offline')));
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function record() {
  const game = new Game(JIEQI_START_FEN, { variant: 'jieqi' });
  for (const move of ['h2e2', 'h7e7', 'b0c2']) game.play(move);
  game.toStart();
  return recordFromGame(game, { metadata: { Title: '旧名', WhitePlayer: '甲', Result: '1-0', Event: '联赛' } });
}

const editor = () => document.querySelector('[data-dialog="record-editor"]')!;
const field = (key: string) => editor().querySelector(`[data-field="${key}"] input`) as HTMLInputElement;

describe('record editor', () => {
  it('saves the changed fields with the result written as records do', async () => {
    const wrapper = mount(RecordEditor, { props: { visible: true, record: record() }, global: { plugins: [TDesign] }, attachTo: document.body });
    await flushPromises();
    expect(editor().getAttribute('data-readonly')).toBe('false');
    expect(editor().querySelector('[data-field="Result"] .t-is-checked')!.textContent).toBe('红胜');
    field('name').value = '新名';
    field('name').dispatchEvent(new Event('input'));
    field('BlackPlayer').value = '乙';
    field('BlackPlayer').dispatchEvent(new Event('input'));
    (editor().querySelectorAll('[data-field="Result"] .t-radio')[2] as HTMLElement).click();
    await flushPromises();
    (editor().closest('.t-dialog')!.querySelector('[data-action="save-record-fields"]') as HTMLElement).click();
    expect(wrapper.emitted('save')).toEqual([[{
      name: '新名', metadata: { Title: '新名', WhitePlayer: '甲', BlackPlayer: '乙', Result: '红先和', Event: '联赛' },
    }]]);
    expect(wrapper.emitted('update:visible')).toEqual([[false]]);
  });

  it('walks the main line on the board', async () => {
    mount(RecordEditor, { props: { visible: true, record: record(), readonly: true }, global: { plugins: [TDesign] }, attachTo: document.body });
    await flushPromises();
    const current = () => editor().querySelector('[data-list="record-moves"] li.current')?.getAttribute('data-ply') ?? 'start';
    const steps: [string, string][] = [['forward', '1'], ['forward', '2'], ['end', '3'], ['forward', '3'], ['back', '2'], ['start', 'start'], ['back', 'start']];
    for (const [step, ply] of steps) {
      (editor().querySelector(`[data-step="${step}"]`) as HTMLElement).click();
      await flushPromises();
      expect([step, current()]).toEqual([step, ply]);
    }
  });

  it('edits the shown game’s fields, which its next save carries', () => {
    setShownMetadata({ Title: '对局', Source: '手工' });
    editShownRecord();
    expect(openDialogs.recordFields).toBe(true);
    expect(editedRecord.value!.metadata).toEqual({ Title: '对局', Source: '手工' });
    setShownMetadata({ ...editedRecord.value!.metadata, WhitePlayer: '甲' });
    expect(shownRecord().metadata).toEqual({ Title: '对局', Source: '手工', WhitePlayer: '甲' });
    expect(shownRecord().name).toBe('对局');
  });
});
