// Which windows a connection scheme's title pattern names.

export interface TitledWindow {
  hwnd: number;
  title: string;
  className: string;
  minimized?: boolean;
}

// Without "*" the title must be equal, case included; "*" matches any run and the whole title must
// match, case aside.
export function titleMatches(pattern: string, title: string): boolean {
  if (!pattern.includes('*')) return pattern === title;
  const body = pattern.split('*').map((part) => part.replace(/[.+?^${}()|[\]\\]/g, '\\$&')).join('.*');
  return new RegExp(`^${body}$`, 'is').test(title);
}

const overlaps = (a: string, b: string) => !!a && !!b && (a.includes(b) || b.includes(a));

// The window a scheme's live preview shows. With a class: the first of that class whose title
// matches the pattern or, for a pattern without "*", contains or is contained in it, else any of
// that class. Without one: the first matching title, else containment either way.
export function schemeWindow<W extends TitledWindow>(windows: W[], title: string, className: string): W | undefined {
  const matches = (w: W) => titleMatches(title, w.title);
  const loose = (w: W) => !title.includes('*') && overlaps(w.title, title);
  if (!className) return windows.find(matches) ?? windows.find(loose);
  const ofClass = windows.filter((w) => w.className === className);
  return ofClass.find((w) => matches(w) || loose(w)) ?? ofClass[0];
}

// The window picked in the general scheme's preview list: equal title, else one title containing the other.
export const pickedWindow = <W extends TitledWindow>(windows: W[], title: string): W | undefined =>
  title ? (windows.find((w) => w.title === title) ?? windows.find((w) => overlaps(w.title, title))) : undefined;
