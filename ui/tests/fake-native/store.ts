// The JSON store parts with the native merge and null answers.
import type { Args, Handler, Json } from './types';

const idOf = (record: Json) => (record && typeof record === 'object' ? (record as Args).manualId : undefined);

export const storeHandlers: Record<string, Handler> = {
  setting_get: (_, fake) => structuredClone(fake.parts.setting),
  setting_update: ({ data }, fake) => {
    if (data && typeof data === 'object' && !Array.isArray(data)) Object.assign(fake.parts.setting, structuredClone(data));
    return true;
  },
  engine_list: (_, fake) => structuredClone(fake.parts.engine),
  engine_save_batch: ({ engines }, fake) => (fake.parts.engine = structuredClone(engines)),
  manual_list: (_, fake) => structuredClone(fake.parts.manual.manuals),
  manual_get: ({ id }, fake) => structuredClone(fake.parts.manual.manuals.find((m) => idOf(m) === id) ?? null),
  manual_create: ({ manual }, fake) => {
    if (manual && typeof manual === 'object') {
      const id = (manual as Args).manualId;
      if (id === undefined) throw '缺少 manualId 字段';
      if (typeof id === 'string' && fake.parts.manual.manuals.some((m) => idOf(m) === id)) throw `manualId=${id} 已存在`;
    }
    fake.parts.manual.manuals.push(structuredClone(manual));
    return manual;
  },
  manual_update: ({ id, updates }, fake) => {
    const record = fake.parts.manual.manuals.find((m) => idOf(m) === id) as Args | undefined;
    if (!record) return null;
    if (updates && typeof updates === 'object' && !Array.isArray(updates)) Object.assign(record, structuredClone(updates));
    return structuredClone(record);
  },
  manual_delete: ({ id }, fake) => {
    const before = fake.parts.manual.manuals.length;
    fake.parts.manual.manuals = fake.parts.manual.manuals.filter((m) => idOf(m) !== id);
    return fake.parts.manual.manuals.length !== before;
  },
  manual_batch_create: ({ manuals }, fake) => (fake.parts.manual.manuals = structuredClone(manuals)),
  manual_batch_delete: ({ ids }, fake) => {
    fake.parts.manual.manuals = fake.parts.manual.manuals.filter((m) => !ids.includes(idOf(m)));
    return true;
  },
  book_list: (_, fake) => structuredClone(fake.parts.library.localLibraries),
  book_save_batch: ({ libraries }, fake) => (fake.parts.library.localLibraries = structuredClone(libraries)),
  book_clear_cache: () => true,
  book_warmup: ({ filePath }, fake) => ({
    ms: 1,
    entries: Object.values(fake.script.books[filePath] ?? {}).reduce((n, rows) => n + rows.length, 0),
  }),
  book_query_position: ({ params }, fake) => {
    const position = params?.position;
    if (typeof position !== 'string') throw 'position不能为空';
    const book = fake.script.books[params.filePath];
    if (!book) throw `文件不存在: ${params.filePath}`;
    return { success: true, data: structuredClone(book[position] ?? []) };
  },
  book_get_config: (_, fake) => ({
    localLibraries: structuredClone(fake.parts.library.localLibraries),
    cloudLibraryEnabled: fake.parts.library.cloudLibraryEnabled,
    cloudTimeout: fake.parts.library.cloudTimeout,
    moveSelectionStrategy: fake.parts.library.moveSelectionStrategy ?? 'bestScore',
  }),
  book_set_config: ({ config }, fake) => {
    for (const key of ['cloudLibraryEnabled', 'cloudTimeout', 'moveSelectionStrategy']) {
      if (config && key in config) fake.parts.library[key] = config[key];
    }
    return true;
  },
};
