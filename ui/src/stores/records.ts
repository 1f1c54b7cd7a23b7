// The record store: the application's stored game records, reloaded whole after every write.
import { defineStore } from 'pinia';
import { recordCommands } from '../native/wrappers';
import type { RecordDocument } from '../packages/chess-game';
import { uuid } from '../packages/chess-shared';

const plain = <T>(value: T): T => JSON.parse(JSON.stringify(value));

export const useRecordStore = defineStore('records', {
  state: () => ({ records: [] as RecordDocument[] }),
  actions: {
    async reload() {
      this.records = (await recordCommands.list()) as unknown as RecordDocument[];
      return this.records;
    },

    list() {
      return this.records;
    },

    get(id: string) {
      return recordCommands.get(id) as Promise<RecordDocument | null>;
    },

    async create(record: RecordDocument) {
      const made = await recordCommands.create(plain({ ...record, manualId: record.manualId || uuid() }));
      await this.reload();
      return made as unknown as RecordDocument;
    },

    async update(id: string, record: Partial<RecordDocument>) {
      const updated = await recordCommands.update(id, plain(record));
      await this.reload();
      return updated as unknown as RecordDocument | null;
    },

    // An update of a record the application does not hold yet answers null: the record is created
    // then, under the identifier it already carries, so a record is never silently dropped.
    async save(record: RecordDocument) {
      if (record.manualId) {
        const updated = await this.update(record.manualId, record);
        if (updated) return updated;
      }
      return this.create(record);
    },

    async delete(id: string) {
      const done = await recordCommands.remove(id);
      await this.reload();
      return done;
    },

    async batchCreate(records: RecordDocument[]) {
      const made = await recordCommands.batchCreate(plain(records.map((r) => ({ ...r, manualId: r.manualId || uuid() }))));
      await this.reload();
      return made;
    },

    async batchDelete(ids: string[]) {
      const done = await recordCommands.batchRemove(ids);
      await this.reload();
      return done;
    },
  },
});
