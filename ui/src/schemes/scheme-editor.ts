// What the scheme editor offers: the window list, the presets of poll interval and click delay,
// reordering, and the confirmations before changes are lost.
import { DialogPlugin } from 'tdesign-vue-next';
import type { WindowRecord } from '../native/wrappers';
import type { ClickPoint } from './scheme-document';

export const POLL_PRESETS = [
  { label: '快', ms: 50, hint: '50ms，跟子最快，最吃 CPU' },
  { label: '标准', ms: 300, hint: '' },
  { label: '慢', ms: 1000, hint: '1s，最省 CPU' },
];

// The poll preset a stored interval is shown as.
export const pollPreset = (ms: number | undefined) => ((ms ?? 300) <= 200 ? '快' : (ms ?? 300) <= 500 ? '标准' : '慢');

export const DELAY_PRESETS = [
  { label: '快 50ms', ms: 50 },
  { label: '标准 300ms', ms: 300 },
  { label: '慢 1s', ms: 1000 },
];
export const isDelayPreset = (ms: number | undefined) => DELAY_PRESETS.some((p) => p.ms === ms);

export interface WindowChoice {
  value: string;
  label: string;
  window: WindowRecord;
}

// Titled windows other than our own, one per title; a minimised one says so.
export function windowChoices(windows: WindowRecord[], ownTitle: string): WindowChoice[] {
  const seen = new Set<string>();
  const choices: WindowChoice[] = [];
  for (const window of windows) {
    if (!window.title || window.title === ownTitle || seen.has(window.title)) continue;
    seen.add(window.title);
    choices.push({ value: window.title, label: window.minimized ? `${window.title}（已最小化）` : window.title, window });
  }
  return choices;
}

export function moveItem<T>(list: T[], from: number, to: number): void {
  if (from === to || from < 0 || to < 0 || from >= list.length || to >= list.length) return;
  const [item] = list.splice(from, 1);
  list.splice(to, 0, item);
}

export function renumber(points: ClickPoint[]): void {
  points.forEach((p, i) => (p.name = `点击${i + 1}`));
}

// A question with two answers; true for the first.
export function ask(header: string, body: string, yes: string, no: string): Promise<boolean> {
  return new Promise((resolve) => {
    const dialog = DialogPlugin.confirm({
      header, body, confirmBtn: yes, cancelBtn: no, attach: 'body',
      onConfirm: () => {
        resolve(true);
        dialog.destroy();
      },
      onClose: () => {
        resolve(false);
        dialog.destroy();
      },
    });
  });
}
