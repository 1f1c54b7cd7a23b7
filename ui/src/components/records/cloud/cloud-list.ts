// What the 云棋谱 dialog lists: the loaded pages, the sort, the name search (asked 300 ms after the
// last key) and the result filter, which works on the loaded records only.
import { computed, reactive } from 'vue';
import { resultLabel as recordResultLabel } from '../../../records/record-rows';
import { cloudRecordResult, type CloudRecord, type CloudRecordsService } from '../../../remote/cloud-records';

export type CloudSort = 'newest' | 'oldest' | 'name';
export type ResultFilter = '全部' | '红胜' | '黑胜' | '和棋';

export const CLOUD_SORTS: { label: string; value: CloudSort }[] = [
  { label: '时间倒序', value: 'newest' },
  { label: '时间升序', value: 'oldest' },
  { label: '名称', value: 'name' },
];
export const RESULT_FILTERS: ResultFilter[] = ['全部', '红胜', '黑胜', '和棋'];
export const SEARCH_DELAY_MS = 300;

export const resultLabel = (row: CloudRecord) => recordResultLabel(cloudRecordResult(row));

const byName = new Intl.Collator('zh-CN');

export function useCloudList(service: Pick<CloudRecordsService, 'page'>, onError: (message: string) => void) {
  const state = reactive({
    rows: [] as CloudRecord[], total: 0, page: 0, loading: false,
    sort: 'newest' as CloudSort, result: '全部' as ResultFilter, search: '',
  });
  // Only the answer to the latest request is shown.
  let latest = 0;
  let typing: ReturnType<typeof setTimeout> | undefined;

  async function load(page: number) {
    const serial = ++latest;
    state.loading = true;
    try {
      const order = state.sort === 'oldest' ? 'createdAt:asc' : 'createdAt:desc';
      const answer = await service.page({ page, search: state.search.trim() || undefined, order });
      if (serial !== latest) return;
      state.rows = page === 1 ? answer.list : [...state.rows, ...answer.list];
      state.total = answer.total;
      state.page = page;
    } catch (error) {
      if (serial === latest) onError(`云棋谱加载失败：${error instanceof Error ? error.message : String(error)}`);
    } finally {
      if (serial === latest) state.loading = false;
    }
  }

  const shown = computed(() => {
    const rows = state.result === '全部' ? state.rows : state.rows.filter((row) => resultLabel(row) === state.result);
    return state.sort === 'name' ? [...rows].sort((a, b) => byName.compare(String(a.manualName ?? ''), String(b.manualName ?? ''))) : rows;
  });

  return {
    state,
    shown,
    more: computed(() => state.rows.length < state.total),
    reload: () => load(1),
    loadMore: () => load(state.page + 1),
    setSort(sort: CloudSort) {
      state.sort = sort;
      return load(1);
    },
    typed(text: string) {
      state.search = text;
      clearTimeout(typing);
      typing = setTimeout(() => void load(1), SEARCH_DELAY_MS);
    },
    stop: () => clearTimeout(typing),
  };
}
