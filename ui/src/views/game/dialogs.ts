// Which of the game view's dialogs are open; the title bar and the board's menu open them.
import { reactive, shallowRef } from 'vue';

export const openDialogs = reactive({ editor: false, help: false, settings: false });

// The shown board's canvas, for copying and exporting its picture.
export const boardCanvas = shallowRef<HTMLCanvasElement | null>(null);
