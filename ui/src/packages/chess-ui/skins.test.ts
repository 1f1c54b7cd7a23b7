import { describe, expect, it, vi } from 'vitest';
import { BOARD_SKINS, PIECE_SKINS, boardSkin, pieceSkin } from './skins';

describe('skins', () => {
  it('has the ten board and ten piece skins', () => {
    expect(BOARD_SKINS).toHaveLength(10);
    expect(PIECE_SKINS).toHaveLength(10);
    expect(boardSkin('c559748ca97d4277a51d2c3d1f87e7aa').pieceScale).toBe(0.9);
  });

  it.each([
    [boardSkin, '棋盘皮肤[旧皮肤]未配置，回退到默认皮肤'],
    [pieceSkin, '棋子皮肤[旧皮肤]未配置，回退到默认皮肤'],
  ])('an unknown name gives the default skin with a warning', (find, warning) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(find('旧皮肤').name).toBe('default');
    expect(warn).toHaveBeenCalledWith(warning);
    warn.mockRestore();
  });
});
