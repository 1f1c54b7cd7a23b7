import { call } from './call';

export interface RecordDocument {
  manualId: string;
  [member: string]: unknown;
}

export const recordCommands = {
  list: () => call<RecordDocument[]>('manual_list'),
  get: (id: string) => call<RecordDocument | null>('manual_get', { id }),
  create: (manual: RecordDocument) => call<RecordDocument>('manual_create', { manual }),
  update: (id: string, updates: Record<string, unknown>) =>
    call<RecordDocument | null>('manual_update', { id, updates }),
  remove: (id: string) => call<boolean>('manual_delete', { id }),
  batchCreate: (manuals: RecordDocument[]) => call<RecordDocument[]>('manual_batch_create', { manuals }),
  batchRemove: (ids: string[]) => call<boolean>('manual_batch_delete', { ids }),
};
