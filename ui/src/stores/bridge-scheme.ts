// The connection schemes as the application keeps them, and which one is current (the setting
// `bridge.currentSchemeId`).
import { defineStore } from 'pinia';
import { schemeCommands, type SchemeDocument } from '../native/wrappers';
import { blankScheme, GENERIC_SCHEME_ID, sortSchemes, type Scheme } from '../schemes/scheme-document';
import { useSettingsStore } from './settings';

export const useBridgeSchemeStore = defineStore('bridgeScheme', {
  state: () => ({ schemes: [] as Scheme[] }),
  getters: {
    sortedSchemes: (state): Scheme[] => sortSchemes(state.schemes),
    currentScheme(): Scheme | undefined {
      const id = useSettingsStore().bridge.currentSchemeId;
      const byId = (wanted: string) => this.schemes.find((s) => s.id === wanted);
      return byId(id) ?? byId(GENERIC_SCHEME_ID) ?? this.sortedSchemes[0];
    },
  },
  actions: {
    async load() {
      try {
        this.schemes = (await schemeCommands.list()) as Scheme[];
      } catch (error) {
        console.error('加载连线方案失败', error);
        this.schemes = [];
      }
      // A current id from before the schemes were renamed names the scheme that carries it as legacyId.
      const bridge = useSettingsStore().bridge;
      const renamed = this.schemes.find((s) => s.legacyId && s.legacyId === bridge.currentSchemeId);
      if (renamed && !this.schemes.some((s) => s.id === bridge.currentSchemeId)) bridge.currentSchemeId = renamed.id;
    },

    // Stores the scheme; `oldId` is the id it was kept under when that changed (null for a new one).
    async save(scheme: Scheme, oldId: string | null): Promise<Scheme> {
      const answer = (await schemeCommands.save(scheme as SchemeDocument, oldId)) as Scheme | null;
      const saved = answer && typeof answer.id === 'string' && answer.id ? answer : scheme;
      const previous = oldId ?? scheme.id;
      const at = this.schemes.findIndex((s) => s.id === previous || s.id === saved.id);
      if (at >= 0) this.schemes.splice(at, 1, saved);
      else this.schemes.push(saved);
      const bridge = useSettingsStore().bridge;
      if (bridge.currentSchemeId === previous && saved.id !== previous) bridge.currentSchemeId = saved.id;
      return saved;
    },

    async restoreBuiltin(): Promise<number> {
      const restored = await schemeCommands.restoreBuiltin();
      await this.load();
      return restored;
    },

    async remove(id: string) {
      if (id === GENERIC_SCHEME_ID) throw new Error('通用方案不可删除');
      await schemeCommands.remove(id);
      this.schemes = this.schemes.filter((s) => s.id !== id);
      const bridge = useSettingsStore().bridge;
      if (bridge.currentSchemeId === id) bridge.currentSchemeId = GENERIC_SCHEME_ID;
    },

    setCurrent(id: string) {
      useSettingsStore().bridge.currentSchemeId = id;
    },

    createBlankScheme(): Scheme {
      return blankScheme(this.schemes);
    },
  },
});
