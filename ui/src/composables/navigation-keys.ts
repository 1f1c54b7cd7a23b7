// The move list's keys: start, previous, next, end, previous and next variation. Keys typed into
// an input, a text area, a select or an editable element are left to it.
import type { Game } from '../packages/chess-game';

export const NAVIGATION_KEYS: Record<string, (game: Game) => void> = {
  Home: (g) => g.toStart(),
  ArrowLeft: (g) => g.back(),
  ArrowRight: (g) => g.forward(),
  End: (g) => g.toEnd(),
  ArrowUp: (g) => g.variation(-1),
  ArrowDown: (g) => g.variation(1),
};

export function typingInto(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
}

// The navigation step a key press asks for, or null.
export function navigationStep(event: KeyboardEvent): ((game: Game) => void) | null {
  if (event.ctrlKey || event.altKey || event.metaKey || typingInto(event.target)) return null;
  return NAVIGATION_KEYS[event.key] ?? null;
}
