// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils';
import TDesign from 'tdesign-vue-next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { httpDouble } from '../../../../tests/doubles/http';
import { serviceDoubles, type ServiceWorld } from '../../../../tests/doubles/services';
import { useFakeShell } from '../../../../tests/fake-native/shell-in-test';
import { JIEQI_START_FEN as JIEQI_FEN } from '../../../packages/chess-shared';
import { CloudRecordsService } from '../../../remote/cloud-records';
import { useGameStore } from '../../../stores/game';
import CloudRecordsDialog from './CloudRecordsDialog.vue';

const shell = useFakeShell();
beforeEach(() => {
  document.body.innerHTML = '';
});
afterEach(() => vi.useRealTimers());

const many = (n: number) => Array.from({ length: n }, (_, i) => ({
  manualName: `对局${String(i).padStart(2, '0')}`, createdAt: `2026-01-${String(i + 1).padStart(2, '0')}`, fen: JIEQI_FEN, moves: 'h2e2',
}));

async function open(world: ServiceWorld) {
  const net = httpDouble(serviceDoubles(world).routes);
  const wrapper = mount(CloudRecordsDialog, {
    props: { visible: true, service: new CloudRecordsService('https://svc.test', net.adapter) },
    global: { plugins: [TDesign] }, attachTo: document.body,
  });
  await flushPromises();
  return { net, wrapper };
}

const dialog = () => document.querySelector('[data-dialog="cloud-records"]')!;
const names = () => [...dialog().querySelectorAll('[data-record] .name')].map((e) => e.textContent);
const moreButton = () => dialog().querySelector<HTMLElement>('[data-action="load-more"]');
const asked = (net: ReturnType<typeof httpDouble>) => net.seen.map((r) => r.params);

describe('云棋谱 dialog', () => {
  it('shows 24 records newest first and loads page 2 on 加载更多', async () => {
    const { net } = await open({ records: many(30) });
    expect(names()).toHaveLength(24);
    expect(names()[0]).toBe('对局29');
    expect(moreButton()!.textContent).toContain('加载更多（24/30）');
    moreButton()!.click();
    await flushPromises();
    expect(asked(net).map((p) => [p['pagination[page]'], p['pagination[pageSize]'], p.sort])).toEqual([[1, 24, 'createdAt:desc'], [2, 24, 'createdAt:desc']]);
    expect(names()).toHaveLength(30);
    expect(moreButton()).toBeNull();
  });

  it('filters the loaded records by result without asking again', async () => {
    const results = ['红先胜', '0', '2', '红先和', ''];
    const records = ['车', '马', '炮', '相', '兵'].map((name, i) => ({ manualName: name, createdAt: `${i}`, metadata: { Result: results[i] } }));
    const { net } = await open({ records });
    const pick = async (label: string) => {
      [...dialog().querySelectorAll<HTMLElement>('[data-field="result"] label')].find((e) => e.textContent?.trim() === label)!.click();
      await flushPromises();
    };
    await pick('红胜');
    expect(names()).toEqual(['炮', '车']);
    await pick('黑胜');
    expect(names()).toEqual(['马']);
    await pick('全部');
    expect(dialog().querySelector('[data-record] .result')!.textContent).toBe('未知');
    expect(net.seen).toHaveLength(1);
  });

  it.each([
    ['时间升序', 'oldest', 'createdAt:asc', ['甲', '乙', '丙']],
    ['名称', 'name', 'createdAt:desc', ['丙', '甲', '乙']],
  ])('sorts by %s', async (_, value, order, shown) => {
    const records = [{ manualName: '甲', createdAt: '1' }, { manualName: '乙', createdAt: '2' }, { manualName: '丙', createdAt: '3' }];
    const { net, wrapper } = await open({ records });
    wrapper.findComponent({ name: 'TSelect' }).vm.$emit('change', value);
    await flushPromises();
    expect(net.seen.map((r) => r.params.sort)).toEqual(['createdAt:desc', order]);
    expect(names()).toEqual(shown);
  });

  it('searches 300 ms after the last key of each burst of typing', async () => {
    vi.useFakeTimers();
    const { net } = await open({ records: [{ manualName: '中炮过河车' }, { manualName: '仙人指路' }] });
    const input = dialog().querySelector<HTMLInputElement>('[data-field="search"] input')!;
    for (const burst of [['中'], ['中', '中炮'], ['中炮过', '中炮过河']]) {
      for (const text of burst) {
        input.value = text;
        input.dispatchEvent(new Event('input'));
        await vi.advanceTimersByTimeAsync(100);
      }
      await vi.advanceTimersByTimeAsync(250);
    }
    await flushPromises();
    const searches = asked(net).slice(1);
    expect(searches.map((p) => p['filters[manualName][$containsi]'])).toEqual(['中', '中炮', '中炮过河']);
    expect(searches[2]).toEqual({
      'pagination[page]': 1, 'pagination[pageSize]': 24, sort: 'createdAt:desc', 'filters[manualName][$containsi]': '中炮过河',
      'fields[0]': 'manualName', 'fields[1]': 'sectionName', 'fields[2]': 'fen', 'fields[3]': 'moves',
      'fields[4]': 'metadata', 'fields[5]': 'createdAt',
    });
    expect(names()).toEqual(['中炮过河车']);
  });

  it('shows why the service failed', async () => {
    await open({ recordsStatus: 500 });
    expect(shell.toasts).toEqual(['云棋谱加载失败：云棋谱服务响应异常(500)']);
    expect(names()).toEqual([]);
  });

  it('loads a chosen record into the board and closes; an unreadable one is refused', async () => {
    const records = [
      { manualName: '好谱', createdAt: '2', fen: JIEQI_FEN.replace(' - 0 1', ''), moves: 'h2e2h7e7' },
      { manualName: '坏谱', createdAt: '1', fen: JIEQI_FEN, moves: 'h2e' },
    ];
    const { wrapper } = await open({ records });
    const row = (name: string) => [...dialog().querySelectorAll<HTMLElement>('[data-record]')].find((e) => e.textContent?.includes(name))!;
    row('坏谱').click();
    expect(shell.toasts).toEqual(['该棋谱数据无法解析']);
    row('好谱').click();
    expect(shell.toasts).toEqual(['该棋谱数据无法解析', '棋谱已加载']);
    const game = useGameStore().game;
    game.toEnd();
    expect(game.line().map((n) => n.notation!.slice(0, 4))).toEqual(['h2e2', 'h7e7']);
    expect(wrapper.emitted('update:visible')).toEqual([[false]]);
  });
});
