// @vitest-environment happy-dom
import { flushPromises, mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import TDesign from 'tdesign-vue-next';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeNative } from '../../../tests/fake-native';
import { useSettingsStore } from '../../stores/settings';
import { useUpdateStore } from '../../stores/updates';
import UpdateConfirmDialog from './UpdateConfirmDialog.vue';

const OFFER = { available: true, version: '1.2.0', body: '修复', downloadUrl: 'https://d/1.2.0.deb', files: [{ size: 1 }] };

beforeEach(() => {
  setActivePinia(createPinia());
  document.body.innerHTML = '';
});
afterEach(async () => {
  await useSettingsStore().flushPersist();
  delete window.tvShell;
});

async function open(forceUpdate: boolean) {
  window.tvShell = createFakeNative({ updateOffer: { ...OFFER, forceUpdate } }).shell;
  await useSettingsStore().initialize();
  const updates = useUpdateStore();
  await updates.checkAtStart();
  mount(UpdateConfirmDialog, { global: { plugins: [TDesign] }, attachTo: document.body });
  await flushPromises();
  return updates;
}

const buttons = () => [...document.querySelectorAll('[data-update]')].map((b) => b.getAttribute('data-update'));

describe('update confirmation', () => {
  it.each([
    [false, ['ignore', 'later', 'now'], null],
    [true, ['exit', 'now'], 'confirm'],
  ])('forced %s offers %j, and Escape leaves the dialog %s', async (forced, offered, afterEscape) => {
    const updates = await open(forced);
    expect(updates.dialog).toBe('confirm');
    expect(buttons()).toEqual(offered);
    expect(document.querySelector('.t-dialog__close') !== null).toBe(!forced);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true }));
    await flushPromises();
    expect(updates.dialog).toBe(afterEscape);
  });
});
