// The settings store: one document for every view, loaded once, repaired and migrated, and
// written back whole 300 ms after the last change.
import { defineStore } from 'pinia';
import { nextTick } from 'vue';
import { detectionCommands, schemeCommands, settingsCommands, systemCommands } from '../native/wrappers';
import { boardSkin, pieceSkin, type BoardSkin, type PieceSkin } from '../packages/chess-ui';
import { setSoundEnabled } from '../sound';
import { useBridgeSchemeStore } from './bridge-scheme';
import {
  defaultSettings, dropOldConnectionFields, GROUPS, mergeStored, migratedScheme, migrateTimeSettings,
  needsConnectionMigration, removeTimeScheme, repairVariant, upsertTimeScheme, type SettingsDocument,
  type TimeScheme,
} from './settings-document';

const WRITE_DELAY_MS = 300;

// The start run and the pending write of each store instance.
const lives = new WeakMap<object, { started?: Promise<void>; writeTimer?: ReturnType<typeof setTimeout> }>();
const life = (store: object) => lives.get(store) ?? lives.set(store, {}).get(store)!;

export const useSettingsStore = defineStore('settings', {
  state: (): SettingsDocument => defaultSettings(),
  actions: {
    document(): SettingsDocument {
      return JSON.parse(JSON.stringify(this.$state));
    },

    replace(doc: SettingsDocument) {
      for (const group of GROUPS) (this as unknown as SettingsDocument)[group] = doc[group] as never;
    },

    async reload() {
      this.replace(mergeStored(this.document(), await settingsCommands.get()));
    },

    async write() {
      clearTimeout(life(this).writeTimer);
      life(this).writeTimer = undefined;
      try {
        await settingsCommands.update(this.document() as unknown as Record<string, unknown>);
      } catch (error) {
        console.error('保存设置失败:', error);
      }
    },

    // Writes a pending change at once, after the changes of the current update cycle.
    async flushPersist() {
      await nextTick();
      if (life(this).writeTimer !== undefined) await this.write();
    },

    initialize(): Promise<void> {
      life(this).started ??= this.start();
      return life(this).started!;
    },

    async start() {
      this.$subscribe(() => setSoundEnabled(this.gameSettings.soundEnabled !== false), { detached: true, flush: 'sync' });
      await this.reload();
      const doc = this.document();
      repairVariant(doc);
      migrateTimeSettings(doc);
      this.replace(doc);
      await this.migrateConnection();
      try {
        this.app.version = (await systemCommands.getSettings()).version;
      } catch (error) {
        console.error('读取版本失败:', error);
      }
      this.vision.server = 'cloud';
      this.$subscribe(
        () => {
          clearTimeout(life(this).writeTimer);
          life(this).writeTimer = setTimeout(() => void this.write(), WRITE_DELAY_MS);
        },
        { detached: true, flush: 'sync' },
      );
      setSoundEnabled(this.gameSettings.soundEnabled !== false);
      await useBridgeSchemeStore().load();
    },

    // The old connection fields become a scheme of their own; on failure they stay for the next start.
    async migrateConnection() {
      const doc = this.document();
      if (!needsConnectionMigration(doc)) return;
      try {
        const names = (await schemeCommands.list()).map((s) => s.name);
        await schemeCommands.save(migratedScheme(doc.bridge, names) as never, null);
        dropOldConnectionFields(doc);
        this.replace(doc);
        await this.write();
      } catch (error) {
        console.error('旧连线配置迁移失败', error);
      }
    },

    async setVisionServer(mode: 'local' | 'cloud') {
      this.vision.server = mode;
      await detectionCommands.setServer(mode);
    },

    // Time schemes.
    setActive(id: string) {
      this.time.activeSchemeId = id;
    },

    upsert(scheme: TimeScheme) {
      const doc = this.document();
      upsertTimeScheme(doc, scheme);
      this.time = doc.time;
    },

    remove(id: string) {
      const doc = this.document();
      removeTimeScheme(doc, id);
      this.time = doc.time;
    },

    // The skins by name, the chosen ones unless another is named.
    getBoardConfig(name?: string): BoardSkin {
      return boardSkin(name ?? this.gameSettings.boardSkin);
    },

    getPieceConfig(name?: string): PieceSkin {
      return pieceSkin(name ?? this.gameSettings.pieceSkin);
    },
  },
});
