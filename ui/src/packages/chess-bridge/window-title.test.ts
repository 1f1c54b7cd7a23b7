import { describe, expect, it } from 'vitest';
import { pickedWindow, schemeWindow, titleMatches } from './window-title';

describe('scheme title patterns', () => {
  it.each([
    ['对局*', '对局大厅', true],
    ['对局大厅', '对局大厅2', false],
    ['对局大厅', '对局大厅', true],
    ['QQ*', 'qq象棋', true],
    ['QQ象棋', 'qq象棋', false],
    ['*象棋*', '天天象棋 - 对局', true],
    ['天天*', '欢乐天天', false],
    ['a.b*', 'axb', false],
    ['*', '', true],
  ])('%s against %s: %s', (pattern, title, wanted) => {
    expect(titleMatches(pattern, title)).toBe(wanted);
  });
});

describe('the preview window', () => {
  const windows = [
    { hwnd: 1, title: '大厅', className: 'Hall' },
    { hwnd: 2, title: '天天象棋 对局', className: 'Game' },
    { hwnd: 3, title: '天天象棋', className: 'Game' },
    { hwnd: 4, title: '记事本', className: 'Edit' },
  ];
  it.each([
    ['a class and a pattern', '天天*', 'Game', 2],
    ['a class and a contained title', '象棋', 'Game', 2],
    ['a class and a title no window has', '别的', 'Game', 2],
    ['a class no window has', '天天象棋', 'Other', undefined],
    ['no class, an equal title before a containing one', '天天象棋', '', 3],
    ['no class, a title containing the pattern', '记事', '', 4],
    ['no class, a "*" pattern that matches none', '记事*x', '', undefined],
    ['no class, no title', '', '', undefined],
  ])('with %s', (_, title, className, hwnd) => {
    expect(schemeWindow(windows, title, className)?.hwnd).toBe(hwnd);
  });

  it('of the general scheme is the window picked by title, else one overlapping it', () => {
    expect(pickedWindow(windows, '天天象棋')?.hwnd).toBe(3);
    expect(pickedWindow(windows, '天天象棋 对局 - 2')?.hwnd).toBe(2);
    expect(pickedWindow(windows, '无')).toBeUndefined();
    expect(pickedWindow([...windows, { hwnd: 5, title: '', className: 'Tip' }], '')).toBeUndefined();
  });
});
