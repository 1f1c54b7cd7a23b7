// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { Game } from '../packages/chess-game';
import { XIANGQI_START_FEN } from '../packages/chess-shared';
import { navigationStep } from './navigation-keys';

function key(name: string, target: Element = document.body, extra: KeyboardEventInit = {}) {
  const event = new KeyboardEvent('keydown', { key: name, ...extra });
  Object.defineProperty(event, 'target', { value: target });
  return event;
}

function gameWithVariations() {
  const game = new Game(XIANGQI_START_FEN);
  for (const m of ['h2e2', 'h9g7', 'h0g2']) game.play(m);
  game.toStart();
  game.play('b2e2');
  game.play('b9c7');
  game.toStart();
  return game;
}

describe('navigation keys', () => {
  it.each([
    // keys pressed from the start, the ply and the move reached
    [['End'], 3, 'h0g2'],
    [['ArrowRight', 'ArrowRight'], 2, 'h9g7'],
    [['End', 'ArrowLeft'], 2, 'h9g7'],
    [['End', 'Home'], 0, null],
    [['ArrowRight', 'ArrowDown'], 1, 'b2e2'],
    [['ArrowRight', 'ArrowDown', 'ArrowUp'], 1, 'h2e2'],
    [['ArrowRight', 'ArrowDown', 'End'], 2, 'b9c7'],
  ])('%j reach ply %i', (keys, ply, move) => {
    const game = gameWithVariations();
    for (const k of keys) navigationStep(key(k))!(game);
    expect(game.line().length).toBe(ply);
    expect(game.node().notation).toBe(move);
  });

  it.each([
    ['an input', () => document.createElement('input')],
    ['a text area', () => document.createElement('textarea')],
    ['a select', () => document.createElement('select')],
    ['an editable element', () => Object.assign(document.createElement('div'), { contentEditable: 'true' })],
  ])('is ignored inside %s', (_, make) => {
    const element = make();
    document.body.append(element);
    for (const k of ['Home', 'ArrowLeft', 'ArrowRight', 'End', 'ArrowUp', 'ArrowDown']) {
      expect(navigationStep(key(k, element))).toBeNull();
    }
    element.remove();
  });

  it('leaves other keys and shortcuts alone', () => {
    expect(navigationStep(key('a'))).toBeNull();
    expect(navigationStep(key('ArrowLeft', document.body, { ctrlKey: true }))).toBeNull();
  });
});
