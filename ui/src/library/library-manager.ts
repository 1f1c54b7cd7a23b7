// The local opening books the user keeps in 开局库: the list the application stores, the active
// book (warmed up when chosen), adding books from a file picker and deleting them.
import { reactive } from 'vue';
import type { LibraryEntry } from '../native/wrappers/books';

export interface LibraryManagerDeps {
  list(): Promise<LibraryEntry[]>;
  saveBatch(libraries: LibraryEntry[]): Promise<LibraryEntry[]>;
  clearCache(): Promise<unknown>;
  warmup(filePath: string): Promise<unknown>;
  selectFiles(): Promise<string[]>;
  confirm(text: string): Promise<boolean>;
  activePath: { get(): string; set(path: string): void };
  notify: { success(text: string): void; warning(text: string): void; error(text: string): void };
  // The shown book moves depend on the list (the cloud answers kept beside them too).
  onListChanged?(): void;
}

const OBK = /\.obk$/i;
const messageOf = (error: unknown) => (error as Error)?.message || String(error);
export const fileNameOf = (path: string) => path.split(/[\\/]/).pop() ?? path;

export function createLibraryManager(deps: LibraryManagerDeps) {
  const state = reactive({ libraries: [] as LibraryEntry[], activating: null as string | null });

  // Plain copies: the shell's channel clones what it sends, and a reactive proxy cannot be cloned.
  const plainList = () => state.libraries.map((entry) => ({ ...entry }));

  const resolved = () =>
    state.libraries.find((entry) => entry.path === deps.activePath.get()) ?? state.libraries[0] ?? null;

  function listChanged(libraries: LibraryEntry[]) {
    state.libraries = libraries ?? [];
    deps.onListChanged?.();
  }

  async function reload() {
    try {
      state.libraries = (await deps.list()) ?? [];
      const active = deps.activePath.get();
      if (!state.libraries.some((entry) => entry.path === active)) deps.activePath.set(state.libraries[0]?.path ?? '');
    } catch (error) {
      deps.notify.error(messageOf(error));
    }
  }

  async function activate(path: string) {
    if (state.activating || path === deps.activePath.get()) return;
    state.activating = path;
    try {
      deps.activePath.set(path);
      await deps.clearCache();
      await deps.warmup(path);
    } catch (error) {
      deps.notify.error(messageOf(error));
    } finally {
      state.activating = null;
    }
  }

  async function add() {
    try {
      const books = ((await deps.selectFiles()) ?? []).filter((path) => OBK.test(path));
      if (!books.length) {
        deps.notify.warning('请选择 OBK 格式开局库');
        return;
      }
      listChanged(await deps.saveBatch([...plainList(), ...books.map((path) => ({ path }))]));
      deps.notify.success('已添加 ' + books.length + ' 个开局库');
    } catch (error) {
      deps.notify.error(messageOf(error));
    }
  }

  async function remove(path: string) {
    if (!(await deps.confirm('是否删除开局库?'))) return;
    try {
      const wasActive = path === deps.activePath.get();
      listChanged(await deps.saveBatch(plainList().filter((entry) => entry.path !== path)));
      if (wasActive) {
        deps.activePath.set('');
        const next = resolved();
        if (next) await activate(next.path);
      }
      deps.notify.success('开局库已删除');
    } catch (error) {
      deps.notify.error(messageOf(error));
    }
  }

  return { state, resolved, reload, activate, add, remove };
}
