// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia } from 'pinia';
import TDesign from 'tdesign-vue-next';
import { afterEach, describe, expect, it, vi } from 'vitest';
import App from './App.vue';
import type { TvShell } from './native/channel';
import { createAppRouter } from './router';

type Handler = Parameters<TvShell['listen']>[1];

function fakeShell() {
  const listeners = new Map<string, Handler>();
  const shell = {
    invoke: vi.fn(async () => null),
    listen: vi.fn(async (event: string, handler: Handler) => {
      listeners.set(event, handler);
      return async () => listeners.delete(event);
    }),
    emit: vi.fn(async () => null),
  };
  const fire = (event: string, payload: unknown) => listeners.get(event)?.({ event, id: 1, payload });
  return { shell, fire };
}

async function mountApp() {
  document.body.innerHTML = '<div class="fallback-titlebar" data-drag-region></div><div id="app"></div>';
  const router = createAppRouter();
  router.push('/');
  await router.isReady();
  // happy-dom draws no canvas: the chart and the board are left out here and shown in the browser tests.
  const wrapper = mount(App, {
    attachTo: '#app',
    global: { plugins: [router, TDesign, createPinia()], stubs: { ScoreChart: true, ChessBoard: true } },
  });
  await flushPromises();
  return { wrapper, router };
}

afterEach(() => {
  delete window.tvShell;
});

describe('root view', () => {
  it('replaces the fallback title bar and shows the game view at /index', async () => {
    const { wrapper, router } = await mountApp();
    expect(document.querySelector('.fallback-titlebar')).toBeNull();
    expect(router.currentRoute.value.fullPath).toBe('/index');
    expect(wrapper.find('[data-view="game"]').exists()).toBe(true);
    expect(wrapper.find('.title-bar').attributes()).toHaveProperty('data-drag-region');
  });

  it('hands opened paths on as the window event "file-opened", listening once start-up is done', async () => {
    vi.useFakeTimers();
    const { shell, fire } = fakeShell();
    window.tvShell = shell;
    await mountApp();
    await vi.advanceTimersByTimeAsync(900);
    expect(shell.listen).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(100);
    vi.useRealTimers();
    const seen: unknown[] = [];
    window.addEventListener('file-opened', (e) => seen.push((e as CustomEvent).detail));
    fire('file-opened', ['/home/u/a.pgn', 'b.xqf']);
    expect(seen).toEqual([['/home/u/a.pgn', 'b.xqf']]);
  });

  it.each([
    ['minimize', 'plugin:window|minimize'],
    ['close', 'plugin:window|close'],
  ])('the title bar button %s calls %s', async (action, command) => {
    const { shell } = fakeShell();
    window.tvShell = shell;
    const { wrapper } = await mountApp();
    await wrapper.find(`[data-action="${action}"]`).trigger('click');
    expect(shell.invoke).toHaveBeenCalledWith(command, {});
  });

  it('a failing window call only reaches the console', async () => {
    const { shell } = fakeShell();
    shell.invoke.mockRejectedValue('窗口不存在');
    window.tvShell = shell;
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { wrapper } = await mountApp();
    await wrapper.find('[data-action="close"]').trigger('click');
    await flushPromises();
    expect(errors).toHaveBeenCalledWith('window close:', new Error('窗口不存在'));
    errors.mockRestore();
  });
});
