// Which of the game view's dialogs are open; the title bar and the board's menu open them.
import { reactive, shallowRef } from 'vue';
import type { RecordDocument } from '../../packages/chess-game';

export const openDialogs = reactive({ editor: false, help: false, settings: false, records: false, recordFields: false });

// The shown game's record as it stood when its fields were opened for editing.
export const editedRecord = shallowRef<RecordDocument | null>(null);

// The shown board's canvas, for copying and exporting its picture.
export const boardCanvas = shallowRef<HTMLCanvasElement | null>(null);
