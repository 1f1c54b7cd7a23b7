import { describe, expect, it } from 'vitest';
import type { ClickPoint } from './scheme-document';
import { moveItem, pollPreset, renumber, windowChoices } from './scheme-editor';

describe('scheme editor choices', () => {
  it.each([
    [50, '快'], [200, '快'], [201, '标准'], [250, '标准'], [500, '标准'], [501, '慢'], [1000, '慢'], [undefined, '标准'],
  ])('a poll interval of %s ms shows as %s', (ms, label) => {
    expect(pollPreset(ms)).toBe(label);
  });

  it('offers titled windows other than our own, once per title, minimised ones marked', () => {
    const labels = windowChoices([
      { hwnd: 1, title: '对局', className: 'A' }, { hwnd: 2, title: '', className: 'B' },
      { hwnd: 3, title: 'Tolvane揭棋', className: 'C' }, { hwnd: 4, title: '对局', className: 'D' },
      { hwnd: 5, title: '大厅', className: 'E', minimized: true },
    ], 'Tolvane揭棋').map((c) => [c.label, c.window.hwnd]);
    expect(labels).toEqual([['对局', 1], ['大厅（已最小化）', 5]]);
  });

  it('reorders a list and renumbers the click points', () => {
    const points = ['点击1', '点击2', '点击3'].map((name, x) => ({ name, x, y: 0, baseWidth: 0, baseHeight: 0 }) as ClickPoint);
    moveItem(points, 2, 0);
    expect(points.map((p) => [p.name, p.x])).toEqual([['点击3', 2], ['点击1', 0], ['点击2', 1]]);
    renumber(points);
    expect(points.map((p) => [p.name, p.x])).toEqual([['点击1', 2], ['点击2', 0], ['点击3', 1]]);
    moveItem(points, 0, 7);
    expect(points.map((p) => p.x)).toEqual([2, 0, 1]);
  });
});
