// The engine selector's three groups: the built-in engine, local engines, and remote engines with
// the nodes of the variant that no record names yet.
import type { EngineRecord } from '../packages/chess-engine';
import type { EngineNode } from '../remote/service';

export const NODE_OFFER = 'cloud-node:';

export interface SelectorGroup {
  group: string;
  children: { label: string; value: string }[];
}

export function selectorGroups(records: EngineRecord[], offers: EngineNode[]): SelectorGroup[] {
  const of = (comm: string) => records.filter((r) => r.comm === comm).map((r) => ({ label: r.name, value: r.engineId }));
  const groups: SelectorGroup[] = [
    { group: '内置引擎', children: of('js') },
    { group: '本地引擎', children: of('process') },
    { group: '云引擎', children: [...of('websocket'), ...offers.map((n) => ({ label: n.name, value: `${NODE_OFFER}${n.name}` }))] },
  ];
  return groups.filter((g) => g.children.length);
}
