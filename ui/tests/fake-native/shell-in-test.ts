// A unit test's FakeNative in place of the desktop shell, a fresh store set, and the texts of the
// notices the code showed, renewed before each test.
import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, vi } from 'vitest';
import { toast } from '../../src/toast';
import { createFakeNative, type FakeNative } from '.';

export function useFakeShell(): { fake: FakeNative; toasts: string[] } {
  const test = { fake: null as unknown as FakeNative, toasts: [] as string[] };
  beforeEach(() => {
    setActivePinia(createPinia());
    test.fake = createFakeNative();
    window.tvShell = test.fake.shell;
    test.toasts = [];
    for (const kind of ['success', 'error', 'info', 'warning'] as const) {
      vi.spyOn(toast, kind).mockImplementation((text: string) => void test.toasts.push(text));
    }
  });
  afterEach(() => {
    delete window.tvShell;
    vi.restoreAllMocks();
  });
  return test;
}
