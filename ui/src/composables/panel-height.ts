// The engine details panel's height, dragged with the pointer by the bar above it and kept in the
// page's storage when the drag ends.
import { ref } from 'vue';

export const PANEL_HEIGHT_KEY = 'engine-details-height';
export const DEFAULT_PANEL_HEIGHT = 300;
// The part of the container the drag bar keeps for itself.
const BAR = 22;

export const clampPanelHeight = (height: number, container: number) => Math.max(0, Math.min(container - BAR, height));

export function usePanelHeight(storage: Storage = localStorage) {
  const stored = Number(storage.getItem(PANEL_HEIGHT_KEY));
  const height = ref(Number.isFinite(stored) && storage.getItem(PANEL_HEIGHT_KEY) !== null ? stored : DEFAULT_PANEL_HEIGHT);

  // Dragging up makes the panel taller. A short window draws the panel lower than its height; the
  // drag starts from what is drawn, so that the panel follows the pointer at once.
  function startDrag(event: PointerEvent, container: HTMLElement, drawn = Infinity) {
    const startY = event.clientY;
    const startHeight = Math.min(height.value, drawn);
    const move = (e: PointerEvent) => {
      height.value = clampPanelHeight(startHeight + startY - e.clientY, container.clientHeight);
    };
    const end = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', end);
      storage.setItem(PANEL_HEIGHT_KEY, String(Math.round(height.value)));
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', end);
  }

  return { height, startDrag };
}
