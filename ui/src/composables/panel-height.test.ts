// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { clampPanelHeight, PANEL_HEIGHT_KEY, usePanelHeight } from './panel-height';

const pointer = (type: string, clientY: number) => new PointerEvent(type, { clientY });

describe('engine details height', () => {
  it.each([
    [300, 600, 300],
    [700, 600, 578],
    [-20, 600, 0],
  ])('%i in a container of %i is %i', (height, container, clamped) => {
    expect(clampPanelHeight(height, container)).toBe(clamped);
  });

  it('starts at 300 or the kept height, follows the drag within the container and is kept when it ends', () => {
    localStorage.clear();
    expect(usePanelHeight().height.value).toBe(300);
    localStorage.setItem(PANEL_HEIGHT_KEY, '180');
    const panel = usePanelHeight();
    expect(panel.height.value).toBe(180);
    const container = document.createElement('div');
    Object.defineProperty(container, 'clientHeight', { value: 400 });
    panel.startDrag(pointer('pointerdown', 500), container);
    window.dispatchEvent(pointer('pointermove', 450));
    expect(panel.height.value).toBe(230);
    window.dispatchEvent(pointer('pointermove', 100));
    expect(panel.height.value).toBe(378);
    expect(localStorage.getItem(PANEL_HEIGHT_KEY)).toBe('180');
    window.dispatchEvent(pointer('pointerup', 100));
    expect(localStorage.getItem(PANEL_HEIGHT_KEY)).toBe('378');
    window.dispatchEvent(pointer('pointermove', 450));
    expect(panel.height.value).toBe(378);
  });

  it('starts a drag from the height drawn when the window draws the panel lower', () => {
    localStorage.clear();
    const panel = usePanelHeight();
    const container = document.createElement('div');
    Object.defineProperty(container, 'clientHeight', { value: 580 });
    panel.startDrag(pointer('pointerdown', 500), container, 200);
    window.dispatchEvent(pointer('pointermove', 470));
    expect(panel.height.value).toBe(230);
    window.dispatchEvent(pointer('pointerup', 470));
  });
});
