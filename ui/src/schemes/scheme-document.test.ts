import { describe, expect, it } from 'vitest';
import { blankScheme, normalizeScheme, sortSchemes, type Scheme } from './scheme-document';

const stored = (parts: Partial<Scheme> = {}): Scheme =>
  ({ format: 'tolvane-scheme', version: 1, id: 's', name: 's', window: {}, recognize: {}, move: {}, actions: {}, ...parts }) as Scheme;

describe('opening a stored scheme', () => {
  it.each([
    ['speedFactor 3, no moveDelay', { speedFactor: 3 }, 150],
    ['speedFactor 200, no moveDelay', { speedFactor: 200 }, 5000],
    ['speedFactor 0.5, no moveDelay', { speedFactor: 0.5 }, 50],
    ['no delay at all', {}, 50],
    ['moveDelay 12.4', { moveDelay: 12.4, speedFactor: 3 }, 20],
    ['moveDelay 333.6', { moveDelay: 333.6 }, 334],
    ['moveDelay 9000', { moveDelay: 9000 }, 5000],
  ])('%s: the click delay it opens with', (_, move, delay) => {
    const scheme = normalizeScheme(stored({ move }));
    expect(scheme.move.moveDelay).toBe(delay);
    expect(scheme.move).not.toHaveProperty('speedFactor');
  });

  it.each([
    [{ resolveMeeting: true }, {}, true],
    [{ resolveMeeting: 'yes' }, {}, false],
    [{ resolveMeeting: true }, { autoMateMove: false }, false],
    [{}, {}, false],
  ])('resolveMeeting %j with move %j opens with 绝杀出招 %s, the old key gone', (recognize, move, on) => {
    const scheme = normalizeScheme(stored({ recognize, move }));
    expect(scheme.move.autoMateMove).toBe(on);
    expect(scheme.recognize).toEqual({ mode: 'stable' });
  });

  it('carries the old extra clicks over to click points and fills what is missing', () => {
    const point = { name: '点击1', x: 5, y: 6, baseWidth: 100, baseHeight: 80 };
    const old = stored({ actions: { extraClicksEnabled: 1, extraClicks: [point] } });
    delete (old as Partial<Scheme>).window;
    const scheme = normalizeScheme(old);
    expect(scheme.actions).toEqual({ autoRestart: { enabled: false, templates: [] }, clickPointsEnabled: true, clickPoints: [point] });
    expect(scheme.window).toEqual({});
    expect(old.actions).toHaveProperty('extraClicks');
  });

  it('keeps what today\'s form already holds', () => {
    const actions = { autoRestart: { enabled: true, templates: [{ png: 'A' }] }, clickPointsEnabled: false, clickPoints: [] };
    const scheme = stored({ recognize: { mode: 'fast' }, move: { interactMode: 'send_message', pollInterval: 100, moveDelay: 300, autoMateMove: true }, actions });
    expect(normalizeScheme(scheme)).toEqual(scheme);
  });
});

describe('new and listed schemes', () => {
  it('names a new scheme "新方案", then 新方案2, 新方案3, and files it after the others', () => {
    const list = [stored({ id: 'generic', name: '通用方案', sortNum: 0 }), stored({ id: 'a', name: 'a', sortNum: 30 })];
    const first = blankScheme(list);
    expect(first).toMatchObject({ id: '新方案', name: '新方案', sortNum: 40, move: { interactMode: 'auto', pollInterval: 300 }, recognize: { mode: 'stable' } });
    const second = blankScheme([...list, first]);
    expect([second.name, second.sortNum]).toEqual(['新方案2', 50]);
    expect(blankScheme([...list, first, second]).name).toBe('新方案3');
  });

  it('lists by sort number, then by name in Chinese order', () => {
    const names = sortSchemes([
      stored({ id: '3', name: '天天象棋', sortNum: 10 }), stored({ id: '1', name: '通用方案', sortNum: 0 }),
      stored({ id: '2', name: 'QQ象棋', sortNum: 10 }), stored({ id: '4', name: '北京', sortNum: 10 }),
    ]).map((s) => s.name);
    // Chinese order puts names in Latin letters after those in characters.
    expect(names).toEqual(['通用方案', '北京', '天天象棋', 'QQ象棋']);
  });
});
