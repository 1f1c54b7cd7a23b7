import { describe, expect, it, vi } from 'vitest';
import type { LibraryEntry } from '../native/wrappers/books';
import { createLibraryManager, fileNameOf } from './library-manager';

function rig(stored: string[], active = '', picked: string[] = [], confirmed = true) {
  let activePath = active;
  let list: LibraryEntry[] = stored.map((path) => ({ path }));
  const calls: string[] = [];
  const deps = {
    list: vi.fn(async () => list),
    saveBatch: vi.fn(async (libraries: LibraryEntry[]) => (list = libraries)),
    clearCache: vi.fn(async () => calls.push('clear')),
    warmup: vi.fn(async (path: string) => calls.push('warmup ' + path)),
    selectFiles: vi.fn(async () => picked),
    confirm: vi.fn(async () => confirmed),
    activePath: { get: () => activePath, set: (path: string) => (activePath = path) },
    notify: { success: vi.fn(), warning: vi.fn(), error: vi.fn() },
    onListChanged: vi.fn(),
  };
  const manager = createLibraryManager(deps);
  return { manager, deps, calls, active: () => activePath, paths: () => manager.state.libraries.map((l) => l.path) };
}

describe('local book list', () => {
  it.each([
    ['a listed active path stays', ['/a.obk', '/b.obk'], '/b.obk', '/b.obk'],
    ['an unlisted active path becomes the first book', ['/a.obk', '/b.obk'], '/gone.obk', '/a.obk'],
    ['no books leave no active path', [], '/gone.obk', ''],
  ])('after reloading, %s', async (_, stored, active, expected) => {
    const r = rig(stored, active);
    await r.manager.reload();
    expect(r.active()).toBe(expected);
    expect(r.manager.resolved()?.path ?? '').toBe(expected);
  });

  it('adds only the chosen files that are OBK books, in any case, and reports how many', async () => {
    const r = rig(['/a.obk'], '/a.obk', ['/x/b.OBK', '/x/c.pgn', '/x/d.txt']);
    await r.manager.reload();
    await r.manager.add();
    expect(r.paths()).toEqual(['/a.obk', '/x/b.OBK']);
    expect(r.deps.saveBatch).toHaveBeenCalledWith([{ path: '/a.obk' }, { path: '/x/b.OBK' }]);
    expect(r.deps.notify.success).toHaveBeenCalledWith('已添加 1 个开局库');
    expect(r.deps.onListChanged).toHaveBeenCalled();
  });

  it('asks for OBK books when none was chosen', async () => {
    const r = rig([], '', ['/x/c.pgn']);
    await r.manager.add();
    expect(r.deps.notify.warning).toHaveBeenCalledWith('请选择 OBK 格式开局库');
    expect(r.deps.saveBatch).not.toHaveBeenCalled();
  });
});

describe('activating and deleting books', () => {
  it('sets the path, then empties the book cache and warms the book up', async () => {
    const r = rig(['/a.obk', '/b.obk'], '/a.obk');
    await r.manager.reload();
    const activation = r.manager.activate('/b.obk');
    expect(r.manager.state.activating).toBe('/b.obk');
    await r.manager.activate('/a.obk');
    await activation;
    expect([r.active(), r.manager.state.activating, r.calls]).toEqual(['/b.obk', null, ['clear', 'warmup /b.obk']]);
    await r.manager.activate('/b.obk');
    expect(r.deps.warmup).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['the active book, the first left becomes active', '/a.obk', '/b.obk', ['clear', 'warmup /b.obk']],
    ['another book, the active one stays', '/b.obk', '/a.obk', []],
  ])('deleting %s', async (_, removed, active, calls) => {
    const r = rig(['/a.obk', '/b.obk'], '/a.obk');
    await r.manager.reload();
    await r.manager.remove(removed);
    expect([r.paths(), r.active(), r.calls]).toEqual([['/a.obk', '/b.obk'].filter((p) => p !== removed), active, calls]);
    expect(r.deps.confirm).toHaveBeenCalledWith('是否删除开局库?');
    expect(r.deps.notify.success).toHaveBeenCalledWith('开局库已删除');
  });

  it('keeps the list when the deletion is not confirmed, and shows a failing save\'s message', async () => {
    const kept = rig(['/a.obk'], '/a.obk', [], false);
    await kept.manager.reload();
    await kept.manager.remove('/a.obk');
    expect(kept.deps.saveBatch).not.toHaveBeenCalled();
    const failing = rig(['/a.obk'], '/a.obk');
    failing.deps.saveBatch.mockRejectedValueOnce(new Error('写入失败'));
    await failing.manager.reload();
    await failing.manager.remove('/a.obk');
    expect(failing.deps.notify.error).toHaveBeenCalledWith('写入失败');
    expect(failing.paths()).toEqual(['/a.obk']);
  });

  it.each([
    ['/home/u/books/main.obk', 'main.obk'],
    ['C:\\books\\main.obk', 'main.obk'],
  ])('names %s by its file name', (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });
});
