import { describe, expect, it, vi } from 'vitest';
import { onStoreReload, reloadStores } from './reload';

describe('deferred store reload', () => {
  it('runs every registered reload together and only logs a failure', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const done: string[] = [];
    onStoreReload(async () => done.push('engines'));
    onStoreReload(async () => {
      throw new Error('book_list 失败');
    });
    onStoreReload(async () => done.push('records'));
    await expect(reloadStores()).resolves.toBeUndefined();
    expect(done).toEqual(['engines', 'records']);
    expect(error).toHaveBeenCalledWith('Store 数据加载失败:', new Error('book_list 失败'));
    error.mockRestore();
  });
});
