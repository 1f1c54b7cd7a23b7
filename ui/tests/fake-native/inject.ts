// The page script that puts FakeNative in place of the desktop shell before the page's own
// scripts run; a test may set `window.tvFakeScript` first. The fake stays reachable as `tvFake`.
import { createFakeNative, type FakeScript } from '.';

declare global {
  interface Window {
    tvFakeScript?: Partial<FakeScript>;
    tvFake?: ReturnType<typeof createFakeNative>;
  }
}

const fake = createFakeNative(window.tvFakeScript ?? {});
Object.defineProperty(window, 'tvFake', { value: fake });
Object.defineProperty(window, 'tvShell', { value: Object.freeze(fake.shell) });
