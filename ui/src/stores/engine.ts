// The engine store: the engine list, the active engine of each variant, the remote nodes, and
// what the engine pages do to the list.
import { defineStore } from 'pinia';
import { useEngineFront } from '../engine/engine-front';
import { isEngineFile } from '../engine/engine-file';
import { optionsOnStart, savedNumber, DEFAULT_HASH_MB, DEFAULT_THREADS, withOption } from '../engine/option-choices';
import { fileCommands } from '../native/wrappers';
import {
  activeKey, enginesOf, recordVariant, resolveActive, type EngineOptionValue, type EngineRecord, type Variant,
} from '../packages/chess-engine';
import { uuid } from '../packages/chess-shared';
import type { EngineNode } from '../remote/service';
import { useSettingsStore } from './settings';

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));
const baseName = (path: string) => (path.split(/[\\/]/).pop() ?? path).replace(/\.[^.]*$/, '');

// The running switch, so that other work can wait for it; not state a view draws.
let switching: Promise<void> | null = null;
// Overlapping reloads: only the last one asked for sets the list.
let reloads = 0;

export const useEngineStore = defineStore('engine', {
  state: () => ({
    engines: [] as EngineRecord[],
    nodes: null as EngineNode[] | null,
    missing: {} as Record<string, boolean>,
  }),
  getters: {
    variant(): Variant {
      return useSettingsStore().gameSettings.variant === 'jieqi' ? 'jieqi' : 'xq';
    },
    variantEngines(): EngineRecord[] {
      return enginesOf(this.engines, this.variant);
    },
    savedActiveId(): string {
      return useSettingsStore().engine[activeKey(this.variant)] ?? '';
    },
    resolvedActiveId(): string {
      return resolveActive(this.engines, this.variant, this.savedActiveId);
    },
    activeRecord(): EngineRecord | undefined {
      return this.engines.find((r) => r.engineId === this.resolvedActiveId);
    },
  },
  actions: {
    // Sends the saved options, then Threads and Hash, to an engine that has just come alive.
    install() {
      const service = useEngineFront().service;
      service.onEngineStarted = async (record) => {
        const saved = this.engines.find((r) => r.engineId === record.engineId) ?? record;
        const lines = optionsOnStart(saved, savedNumber(saved, 'Threads', DEFAULT_THREADS), savedNumber(saved, 'Hash', DEFAULT_HASH_MB));
        await service.setOption(Object.fromEntries(lines));
      };
    },

    async reload() {
      const mine = ++reloads;
      const list = await useEngineFront().service.engineApi.list();
      if (mine !== reloads) return;
      this.engines = list;
      const settings = useSettingsStore();
      const key = activeKey(this.variant);
      if (!this.variantEngines.some((r) => r.engineId === settings.engine[key])) settings.engine[key] = this.resolvedActiveId;
    },

    waitForSwitch(): Promise<void> {
      return switching ?? Promise.resolve();
    },

    async setActiveEngine(engineId: string) {
      const front = useEngineFront();
      const record = this.engines.find((r) => r.engineId === engineId);
      if (switching || front.service.engineId === engineId || !record || recordVariant(record) !== this.variant) return;
      const variant = this.variant;
      switching = front.switchEngine(engineId).then(() => {
        useSettingsStore().engine[activeKey(variant)] = engineId;
      });
      try {
        await switching;
      } finally {
        switching = null;
      }
    },

    async syncVariantEngine() {
      await this.waitForSwitch();
      const id = this.resolvedActiveId;
      if (!id) await useEngineFront().service.destroy();
      else await this.setActiveEngine(id);
    },

    async saveList(records: EngineRecord[]) {
      // Plain data, not the store's proxies.
      await useEngineFront().service.engineApi.saveBatch(JSON.parse(JSON.stringify(records)));
      await this.reload();
    },

    // Answers the success text; throws with the text to show.
    async addEngine(path: string, variant: Variant): Promise<string> {
      if (!(await isEngineFile(path))) throw new Error('请选择 .exe 可执行文件');
      if (this.engines.some((r) => r.path === path)) throw new Error('该引擎已存在请勿重复添加');
      try {
        const probe = await useEngineFront().service.probeEngine(path);
        const name = baseName(path);
        const record: EngineRecord = { engineId: uuid(), comm: 'process', name, path, variant, protocol: probe.protocol || 'uci' };
        await this.saveList([...this.engines, record]);
        return `引擎"${name}"已添加`;
      } catch {
        throw new Error('引擎添加失败请更换文件');
      }
    },

    async saveEngineParams(engineId: string, params: { name: string; launchArgs: string; options: EngineOptionValue[] }) {
      try {
        const records = this.engines.map((r) =>
          r.engineId === engineId ? { ...r, name: params.name, launchArgs: params.launchArgs.trim(), options: params.options } : r,
        );
        await this.saveList(records);
      } catch (error) {
        throw new Error(`引擎参数保存失败：${message(error)}`);
      }
    },

    async deleteEngine(engineId: string) {
      try {
        const wasActive = this.resolvedActiveId === engineId;
        await this.saveList(this.engines.filter((r) => r.engineId !== engineId));
        const settings = useSettingsStore();
        for (const key of ['activeEngineId', 'activeEngineIdJieqi']) if (settings.engine[key] === engineId) settings.engine[key] = '';
        if (wasActive) await this.syncVariantEngine();
      } catch (error) {
        throw new Error(`引擎删除失败：${message(error)}`);
      }
    },

    // Marks the process engines whose files are gone.
    async checkMissing() {
      const missing: Record<string, boolean> = {};
      for (const r of this.engines) {
        if (r.comm !== 'process' || !r.path) continue;
        missing[r.engineId] = !(await fileCommands.exists(r.path).catch(() => false));
      }
      this.missing = missing;
    },

    // The node list, once; remote records of nodes that now play another variant follow them.
    async loadNodes(fetchNodes: () => Promise<EngineNode[]>) {
      if (this.nodes) return;
      this.nodes = [];
      try {
        this.nodes = await fetchNodes();
      } catch (error) {
        console.warn('[Engine] 云节点加载失败', error);
        return;
      }
      const byName = new Map(this.nodes.map((n) => [n.name, n.variant]));
      const changed = this.engines.some((r) => r.comm === 'websocket' && byName.has(r.node ?? '') && byName.get(r.node ?? '') !== r.variant);
      if (!changed) return;
      await this.saveList(this.engines.map((r) => (r.comm === 'websocket' && byName.has(r.node ?? '') ? { ...r, variant: byName.get(r.node ?? '') } : r)));
      await this.syncVariantEngine();
    },

    // Nodes of the current variant that no record names yet.
    nodeOffers(): EngineNode[] {
      const named = new Set(this.engines.filter((r) => r.comm === 'websocket').map((r) => r.node));
      return (this.nodes ?? []).filter((n) => n.variant === this.variant && !named.has(n.name));
    },

    async chooseNode(name: string) {
      const node = this.nodes?.find((n) => n.name === name);
      if (!node || node.variant !== this.variant) throw new Error('该云节点属于其他棋种');
      const record: EngineRecord = { engineId: `cloud-${name}`, comm: 'websocket', name, node: name, variant: node.variant, protocol: 'uci' };
      if (!this.engines.some((r) => r.engineId === record.engineId)) await this.saveList([...this.engines, record]);
      await this.setActiveEngine(record.engineId);
    },

    // Threads and Hash from the game page: saved in the active record and sent to a live engine.
    async saveOption(name: string, value: number) {
      const active = this.activeRecord;
      if (!active) return;
      await this.saveList(this.engines.map((r) => (r.engineId === active.engineId ? { ...r, options: withOption(r.options, name, String(value)) } : r)));
      const service = useEngineFront().service;
      if (service.engineId === active.engineId) await service.setOption({ [name]: value });
    },
  },
});
