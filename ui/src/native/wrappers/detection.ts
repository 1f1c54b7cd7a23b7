import { call } from './call';

type Params = Record<string, unknown>;

export interface CapturedFrame {
  frameWidth: number;
  frameHeight: number;
  clientOffsetX: number;
  clientOffsetY: number;
  fingerprint: string;
}

export const detectionCommands = {
  captureFrame: (params: Params) => call<CapturedFrame>('detect_capture_frame', { params }),
  recognizeFrame: (params: Params) => call<Record<string, unknown>>('detect_recognize_frame', { params }),
  cellFeatures: (params: Params) => call<{ features: string }>('detect_cell_features', { params }),
  boardProbe: (params: Params) => call<boolean>('detect_board_probe', { params }),
  boardPicker: (params: Params) => call<{ boards: Params[] }>('detect_board_picker', { params }),
  setBoardRect: (params: Params) => call<null>('detect_set_board_rect', { params }),
  // `image` holds the bytes of an encoded image.
  detectBoard: (image: Uint8Array, options: Params = {}) =>
    call<Record<string, unknown>>('detect_detect_board', { image: Array.from(image), options }),
  detectBoardFile: (path: string, options: Params = {}) =>
    call<Record<string, unknown>>('detect_detect_board_file', { path, options }),
  setServer: (mode: string) => call<null>('detect_set_server', { mode }),
};
