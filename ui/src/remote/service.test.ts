import { afterEach, describe, expect, it, vi } from 'vitest';
import { httpDouble } from '../../tests/doubles/http';
import { createServiceClient } from './service';

const BASE = 'https://svc.test';

afterEach(() => vi.restoreAllMocks());

describe('service client', () => {
  it('lists the engine nodes, a variant other than "jieqi" counting as "xq"', async () => {
    const net = httpDouble({
      'GET /cloud/nodes': () => ({ data: { nodes: [{ name: 'n1', variant: 'jieqi' }, { name: 'n2', variant: 'xiangqi' }, { name: 'n3' }] } }),
    });
    const nodes = await createServiceClient(BASE, net.adapter).engineNodes();
    expect(nodes).toEqual([{ name: 'n1', variant: 'jieqi' }, { name: 'n2', variant: 'xq' }, { name: 'n3', variant: 'xq' }]);
    expect(net.seen[0].timeout).toBe(10000);
  });

  it('speaks to a node over wss', () => {
    expect(createServiceClient('https://svc.test').engineSocketUrl('n1')).toBe('wss://svc.test/cloud/engine/n1');
  });

  it.each([
    ['节点 1', 'wss://svc.test/cloud/engine/%E8%8A%82%E7%82%B9%201'],
    ['../api/x?y=1#z', 'wss://svc.test/cloud/engine/..%2Fapi%2Fx%3Fy%3D1%23z'],
  ])('keeps the node name %s one path segment', (node, url) => {
    expect(createServiceClient('https://svc.test').engineSocketUrl(node)).toBe(url);
  });

  it.each([
    ['an answer', () => ({ data: { data: { developerWechat: 'w', qqGroup: '1', qqGroupUrl: 'u' } } }), { developerWechat: 'w', qqGroup: '1', qqGroupUrl: 'u' }],
    ['a failure', () => ({ status: 500 }), null],
    ['no network', () => 'lost' as const, null],
  ])('the contact values after %s', async (_, route, wanted) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const net = httpDouble({ 'GET /api/sys-config': route });
    expect(await createServiceClient(BASE, net.adapter).contactValues()).toEqual(wanted);
    expect(warn).toHaveBeenCalledTimes(wanted ? 0 : 1);
    if (!wanted) expect(warn.mock.calls[0][0]).toBe('sysConfig 加载失败:');
  });
});
