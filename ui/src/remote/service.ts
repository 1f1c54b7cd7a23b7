// The interface's own requests to the product's service: engine nodes and the system configuration
// (the cloud game records are in cloud-records.ts).
import axios, { type AxiosAdapter } from 'axios';

export interface EngineNode {
  name: string;
  variant: 'jieqi' | 'xq';
}

export interface ContactValues {
  developerWechat?: string;
  qqGroup?: string;
  qqGroupUrl?: string;
}

// `adapter` replaces the network in tests.
export function createServiceClient(base: string, adapter?: AxiosAdapter) {
  const http = axios.create({ baseURL: base, adapter });
  return {
    async engineNodes(): Promise<EngineNode[]> {
      const { data } = await http.get('/cloud/nodes', { timeout: 10000 });
      const nodes: { name: string; variant?: string }[] = Array.isArray(data?.nodes) ? data.nodes : [];
      return nodes.map((n) => ({ name: n.name, variant: n.variant === 'jieqi' ? 'jieqi' : 'xq' }));
    },

    // The address of a node's engine; the connection is not made again when it drops. The name comes
    // from the node list, so it is encoded to stay one path segment.
    engineSocketUrl(node: string): string {
      return `${base.replace(/^https/, 'wss')}/cloud/engine/${encodeURIComponent(node)}`;
    },

    // The help menu's contact values; without them the menu offers none.
    async contactValues(): Promise<ContactValues | null> {
      try {
        const { data } = await http.get('/api/sys-config?populate=*');
        return data?.data ?? null;
      } catch (error) {
        console.warn('sysConfig 加载失败:', error);
        return null;
      }
    },
  };
}
