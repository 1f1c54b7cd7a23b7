// Which windows may show a game: by title keyword, and by the connection scheme's window.
import { titleMatches, type TitledWindow } from '../packages/chess-bridge';

export type GameWindow = TitledWindow;

// The maker's maintenance tool shows boards too, but is never a game.
const OWN_TOOL = 'Tolvane象棋运维工具';

export const isIgnoredTitle = (title: string) => (title ?? '').includes(OWN_TOOL);

export function titleStrength(title: string): 'strong' | 'weak' | 'none' {
  if ((title ?? '').includes('棋')) return 'strong';
  return (title ?? '').includes('游戏') ? 'weak' : 'none';
}

export function schemeWindows<W extends GameWindow>(windows: W[], title: string, className: string): W[] {
  return windows.filter((w) => titleMatches(title, w.title ?? '') && (!className || w.className === className));
}

export const windowName = (title: string) => `「${title || '未命名窗口'}」`;

export const plainWindow = (w: GameWindow) => ({ hwnd: w.hwnd, title: w.title ?? '', className: w.className ?? '' });
