// Every dialog fits the window in Chromium, at the Jieqi window's default size and after the window
// is made smaller: the dialog inside the window, and each of its buttons, once scrolled to, in view
// together with the dialog's header.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { menuItem, openPage, screenshot, useBrowser } from './harness.mjs';

const env = useBrowser();
const DEFAULT_SIZE = { width: 916, height: 668 };
// The narrowest the window may be made, and shorter than it ever is outside the float window.
const SMALL_SIZE = { width: 500, height: 460 };

const START = 'xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w';
const record = (i) => ({
  manualId: `r${i}`, name: `TV_20261231_0930${String(i).padStart(2, '0')}`, fen: START,
  moveTree: { rootId: 'root', initialFen: START, nodes: { root: { id: 'root', fen: START, children: [] } } },
  metadata: { Mode: 'bridge' },
});
const fake = { windows: [{ hwnd: 100, title: '天天象棋', className: 'Game' }] };

// How each dialog is opened, from the game view, and the element inside it that names it.
const DIALOGS = [
  { name: 'record-list', open: (page) => menuItem(page, '棋谱', '棋谱列表'), shows: '[data-dialog="record-list"] [data-record="r9"]' },
  {
    name: 'record-editor',
    open: async (page) => {
      await menuItem(page, '棋谱', '棋谱列表');
      await page.click('[data-record="r0"] [data-action="preview-record"]');
    },
    shows: '[data-dialog="record-editor"]',
  },
  { name: 'scheme-editor', open: (page) => page.click('[data-menu="连线"]'), shows: '[data-dialog="scheme-editor"]' },
  { name: 'engine-settings', open: (page) => page.click('[data-menu="引擎"]'), shows: '[data-dialog="engine-settings"]' },
  { name: 'settings', open: (page) => page.click('[data-menu="设置"]'), shows: '[data-dialog="settings"]' },
  {
    name: 'time-schemes',
    open: async (page) => {
      await page.click('[data-menu="设置"]');
      await page.click('[data-action="time-schemes"]');
    },
    shows: '[data-dialog="time-schemes"]',
  },
  { name: 'editor', open: (page) => menuItem(page, '局面', '编辑局面'), shows: '[data-dialog="editor"] canvas' },
  { name: 'help', open: (page) => menuItem(page, '帮助', '在线文档'), shows: '[data-dialog="help"]' },
];

// What of the named dialog lies outside the window or off its middle, as it stands and once each
// button is scrolled to.
const FIT_FAULTS = (name) => {
  const inside = (b) => b.top >= -0.5 && b.left >= -0.5 && b.bottom <= innerHeight + 0.5 && b.right <= innerWidth + 0.5;
  const dialog = document.querySelector(`[data-dialog="${name}"]`).closest('.t-dialog');
  const header = dialog.querySelector('.t-dialog__header');
  const faults = [];
  const box = dialog.getBoundingClientRect();
  if (!inside(box)) faults.push('dialog beyond the window');
  if (Math.abs(box.left - (innerWidth - box.right)) > 1) faults.push('dialog off the middle');
  for (const button of dialog.querySelectorAll('.t-button, .t-pagination')) {
    button.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const label = button.textContent.trim() || button.className;
    if (!inside(button.getBoundingClientRect())) faults.push(`${label} beyond the window`);
    if (!inside(header.getBoundingClientRect())) faults.push(`header out of view at ${label}`);
  }
  return faults;
};

describe('dialogs', () => {
  for (const { name, open, shows } of DIALOGS) {
    it(`fits ${name} into the window at its default size and when made smaller`, async () => {
      const script = `window.tvFakeScript = ${JSON.stringify(fake)};\n${env.fakeNative}\nwindow.tvFake.parts.manual.manuals = ${JSON.stringify(Array.from({ length: 10 }, (_, i) => record(i)))};`;
      const { page, close } = await openPage(env.browser, env.site.url, script, { viewport: DEFAULT_SIZE });
      await page.waitForSelector('[data-view="game"] canvas[data-board]');
      await open(page);
      await page.waitForSelector(shows);
      await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
      assert.deepEqual(await page.evaluate(FIT_FAULTS, name), [], 'default size');
      await screenshot(page, `dialog-${name}-default-size`);
      await page.setViewportSize(SMALL_SIZE);
      assert.deepEqual(await page.evaluate(FIT_FAULTS, name), [], 'smaller window');
      await screenshot(page, `dialog-${name}-small-window`);
      await close();
    });
  }
});
