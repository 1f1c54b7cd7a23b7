import { describe, expect, it } from 'vitest';
import { httpDouble } from '../../tests/doubles/http';
import { serviceDoubles } from '../../tests/doubles/services';
import { JIEQI_START_FEN, XIANGQI_START_FEN } from '../packages/chess-shared';
import { CloudRecordsService, cloudRecordToDocument } from './cloud-records';

const BASE = 'https://svc.test';

describe('cloud records service', () => {
  it('pages, sorts and filters the cloud records', async () => {
    const records = Array.from({ length: 30 }, (_, i) => ({ manualName: `局${i}` }));
    const net = httpDouble({
      'GET /api/chess-manuals': ({ params }) => {
        const page = Number(params['pagination[page]']);
        const size = Number(params['pagination[pageSize]']);
        const word = params['filters[manualName][$containsi]'] as string | undefined;
        const hits = records.filter((r) => !word || r.manualName.includes(word));
        return { data: { data: hits.slice((page - 1) * size, page * size), meta: { pagination: { total: hits.length } } } };
      },
    });
    const client = new CloudRecordsService(BASE, net.adapter);
    const second = await client.page({ page: 2 });
    expect([second.list.length, second.total]).toEqual([6, 30]);
    const found = await client.page({ page: 1, search: '局1' });
    expect(found.total).toBe(11);
    expect(net.seen[1].params).toEqual({
      'pagination[page]': 1, 'pagination[pageSize]': 24, sort: 'createdAt:desc', 'filters[manualName][$containsi]': '局1',
      'fields[0]': 'manualName', 'fields[1]': 'sectionName', 'fields[2]': 'fen', 'fields[3]': 'moves',
      'fields[4]': 'metadata', 'fields[5]': 'createdAt',
    });
    expect(net.seen[0].params).not.toHaveProperty('filters[manualName][$containsi]');
  });

  it('asks for the oldest first', async () => {
    const world = { records: [{ manualName: '新', createdAt: '2026-02' }, { manualName: '旧', createdAt: '2026-01' }] };
    const net = httpDouble(serviceDoubles(world).routes);
    const page = await new CloudRecordsService(BASE, net.adapter).page({ page: 1, order: 'createdAt:asc' });
    expect(net.seen[0].params.sort).toBe('createdAt:asc');
    expect(page.list.map((r) => r.manualName)).toEqual(['旧', '新']);
  });

  it('reports a failing cloud record service with its status', async () => {
    const net = httpDouble({ 'GET /api/chess-manuals': () => ({ status: 503 }) });
    await expect(new CloudRecordsService(BASE, net.adapter).page({ page: 1 })).rejects.toThrow('云棋谱服务响应异常(503)');
  });
});

describe('a cloud record as a game', () => {
  const OLD_LAYOUT = JIEQI_START_FEN.replace(' w R2A2C2P5N2B2r2a2c2p5n2b2 - 0 1', ' R2A2C2P5N2B2r2a2c2p5n2b2 w');

  it.each([
    ['a xiangqi game', { fen: XIANGQI_START_FEN, moves: 'h2e2h9g7' }, XIANGQI_START_FEN, ['h2e2', 'h9g7']],
    ['a Jieqi start in the older layout', { fen: OLD_LAYOUT, moves: 'b0c2' }, JIEQI_START_FEN, ['b0c2']],
    ['blanks between the moves', { fen: XIANGQI_START_FEN, moves: 'h2e2 h9g7\n' }, XIANGQI_START_FEN, ['h2e2', 'h9g7']],
    ['no moves', { fen: XIANGQI_START_FEN, moves: '' }, XIANGQI_START_FEN, []],
  ])('reads %s from its repaired start and four-character moves', (_, row, start, moves) => {
    const record = cloudRecordToDocument({ manualName: '中炮', metadata: { Result: '红先胜', Round: 3 }, ...row });
    expect(record.fen).toBe(start);
    expect([record.name, record.metadata]).toEqual(['中炮', { Result: '红先胜', Round: '3', Title: '中炮' }]);
    const { nodes, rootId } = record.moveTree;
    const line: string[] = [];
    for (let id = nodes[rootId].children[0]; id; id = nodes[id].children[0]) line.push(nodes[id].notation!.slice(0, 4));
    expect(line).toEqual(moves);
  });

  it.each([
    ['no start position', { moves: 'h2e2' }],
    ['an unreadable start', { fen: 'not a fen', moves: '' }],
    ['an illegal move', { fen: XIANGQI_START_FEN, moves: 'a0a5' }],
    ['a cut move', { fen: XIANGQI_START_FEN, moves: 'h2e2h9' }],
  ])('refuses %s', (_, row) => {
    expect(() => cloudRecordToDocument({ manualName: 'x', ...row })).toThrow('该棋谱数据无法解析');
  });
});
