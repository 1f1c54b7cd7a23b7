import { describe, expect, it, vi } from 'vitest';
import { createDiscovery, type DiscoveryDeps } from './discovery';

const w = (hwnd: number, title: string) => ({ hwnd, title, className: 'C' });

function discovery(windows: ReturnType<typeof w>[], more: Partial<DiscoveryDeps> = {}) {
  const deps = {
    enabled: () => true, searching: () => false, connected: () => null, spectating: () => false,
    altTabWindows: vi.fn(async () => windows), showsBoard: vi.fn(async (hwnd: number) => hwnd === 3),
    icons: vi.fn(async (hwnds: number[]) => Object.fromEntries(hwnds.map((h) => [String(h), `icon${h}`]))), ...more,
  };
  return { d: createDiscovery(deps as DiscoveryDeps), deps };
}

describe('background discovery', () => {
  it.each([
    ['strong titles, not probed', [w(1, '天天象棋'), w(2, '中国象棋'), w(3, '小游戏')], '天天象棋', [1, 2], 0],
    ['weak titles showing a board', [w(3, '小游戏'), w(4, '游戏大厅')], '小游戏', [3], 2],
    ['the maker\'s tool left out', [w(5, 'Tolvane象棋运维工具'), w(3, '小游戏')], '小游戏', [3], 1],
  ])('offers %s', async (_, windows, title, hwnds, probes) => {
    const { d, deps } = discovery(windows);
    await d.run();
    expect(d.state.notice).toMatchObject({ kind: 'discover', title });
    expect(d.state.notice!.kind === 'discover' && d.state.notice!.windows.map((x) => [x.hwnd, x.icon])).toEqual(hwnds.map((h) => [h, `icon${h}`]));
    expect(deps.showsBoard).toHaveBeenCalledTimes(probes);
  });

  it('closes the offer when no window is left, and fetches each icon once', async () => {
    const windows = [w(1, '天天象棋')];
    const { d, deps } = discovery(windows);
    await d.run();
    await d.run();
    expect(deps.icons).toHaveBeenCalledTimes(1);
    windows.pop();
    await d.run();
    expect(d.state.notice).toBeNull();
  });

  it('stays quiet for the page once the offer is closed, and while searching or turned off', async () => {
    for (const more of [{ searching: () => true }, { enabled: () => false }]) {
      const { d } = discovery([w(1, '天天象棋')], more);
      await d.run();
      expect(d.state.notice).toBeNull();
    }
    const { d, deps } = discovery([w(1, '天天象棋')]);
    await d.run();
    d.close();
    await d.run();
    expect(d.state.notice).toBeNull();
    expect(deps.altTabWindows).toHaveBeenCalledTimes(1);
  });

  it.each([
    [false, '天天象棋 · 连线中', '连线模式·自动走棋'],
    [true, '天天象棋 · 观战中', '观战模式·不自动走棋'],
  ])('while connected (spectating %s) names the mode and the other game windows', async (spectating, title, detail) => {
    const { d } = discovery([w(1, '天天象棋'), w(2, 'QQ象棋'), w(6, '记事本')], { connected: () => ({ hwnd: 1, title: '天天象棋' }), spectating: () => spectating });
    await d.run();
    expect(d.state.notice).toMatchObject({ kind: 'status', title, detail, others: [{ hwnd: 2, title: 'QQ象棋' }] });
    d.ignore(2);
    await d.run();
    expect(d.state.notice).toMatchObject({ others: [] });
    d.close();
    await d.run();
    expect(d.state.notice).toBeNull();
    d.connectionStarted();
    await d.run();
    expect(d.state.notice).toMatchObject({ kind: 'status' });
    d.connectionEnded();
    expect(d.state.notice).toBeNull();
  });
});
