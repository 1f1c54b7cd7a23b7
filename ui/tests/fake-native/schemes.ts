// Connection schemes in scheme order, with the native save rules: the file name comes from the
// name, "generic" is the one builtin scheme and keeps its id and name.
import type { Args, Handler } from './types';

const GENERIC = 'generic';
const GENERIC_NAME = '通用方案';
const EMPTY_NAME = '方案名不能为空，也不能用 \\ / : * ? " < > | 这些字符';

export function genericScheme(): Args {
  return {
    format: 'tolvane-scheme', version: 1, id: GENERIC, name: GENERIC_NAME, sortNum: 0, builtin: true,
    window: { title: '*', className: '*' },
    recognize: { mode: 'stable' },
    move: { interactMode: 'auto', pollInterval: 300, moveDelay: 50, autoMateMove: false },
    actions: { autoRestart: { enabled: false, templates: [] }, clickPointsEnabled: false, clickPoints: [] },
  };
}

function validate(scheme: Args) {
  if (!scheme || typeof scheme !== 'object' || scheme.format !== 'tolvane-scheme') throw '不是有效的连线方案文件';
  if (scheme.version !== 1) throw '连线方案版本不支持';
  if (typeof scheme.id !== 'string' || !scheme.id) throw '方案缺少 id';
}

const stemOf = (name: unknown) => (typeof name === 'string' ? name.trim().replace(/[\\/:*?"<>|]/g, '') : '');
const inOrder = (a: Args, b: Args) => (a.sortNum ?? 0) - (b.sortNum ?? 0) || String(a.name).localeCompare(String(b.name));

export const schemeHandlers: Record<string, Handler> = {
  scheme_list: (_, fake) => [...fake.schemes.values()].sort(inOrder).map((s) => structuredClone(s)),
  scheme_save: ({ scheme, oldId }, fake) => {
    validate(scheme);
    if (oldId === GENERIC || scheme.id === GENERIC) {
      const stored = { ...structuredClone(scheme), id: GENERIC, name: GENERIC_NAME, builtin: true };
      fake.schemes.set(GENERIC, stored);
      return stored;
    }
    if (typeof scheme.name === 'string' && scheme.name.trim() === GENERIC_NAME) throw '「通用方案」是内置方案的名字，换一个';
    const stem = stemOf(scheme.name);
    if (!stem) throw EMPTY_NAME;
    const sameAgain = !!oldId && oldId.toLowerCase() === stem.toLowerCase();
    if (!sameAgain && fake.schemes.has(stem)) throw `已有同名方案「${stem}」`;
    const stored = { ...structuredClone(scheme), id: stem, name: stem, builtin: false };
    if (oldId && oldId !== stem) fake.schemes.delete(oldId);
    fake.schemes.set(stem, stored);
    return stored;
  },
  scheme_delete: ({ schemeId }, fake) => {
    if (schemeId === GENERIC) throw '通用方案不可删除';
    fake.schemes.delete(schemeId);
    return true;
  },
  scheme_restore_builtin: (_, fake) => {
    fake.schemes.set(GENERIC, genericScheme());
    return 1;
  },
};
