// The bridge's adapters over the detection commands for the connected window: the capture with its
// frame geometry, the full recognition and the detail samples of chosen cells. The caller hands in
// the command wrapper, so the bridge bundle carries no native channel of its own.
import type { detectionCommands } from '../../native/wrappers/detection';
import type { Variant } from '../chess-game';
import type { BoardRect, Recognition } from './fast-path';

type DetectionCommands = Pick<typeof detectionCommands, 'captureFrame' | 'recognizeFrame' | 'cellFeatures'>;

export interface TargetWindow {
  hwnd: number;
  title?: string;
  className?: string;
}

export interface FrameInfo {
  width: number;
  height: number;
  offsetX: number;
  offsetY: number;
}

export class CaptureError extends Error {
  constructor(
    message: string,
    readonly code: 'targetWindowClosed' | 'targetWindowMinimized',
  ) {
    super(message);
  }
}

const windowKeys = (target: TargetWindow) => ({ hwnd: target.hwnd, title: target.title ?? '', className: target.className ?? '' });
const messageOf = (err: unknown) => (err instanceof Error ? err.message : String(err));

export function createCapturer(target: TargetWindow, commands: DetectionCommands) {
  const capturer = {
    frameInfo: null as FrameInfo | null,
    async capture(): Promise<{ fingerprint: string }> {
      let frame;
      try {
        frame = await commands.captureFrame({ ...windowKeys(target), options: {} });
      } catch (err) {
        const message = messageOf(err);
        if (message.includes('未找到') && message.includes('窗口')) throw new CaptureError(message, 'targetWindowClosed');
        if (message.includes('最小化')) throw new CaptureError(message, 'targetWindowMinimized');
        throw err;
      }
      capturer.frameInfo = { width: frame.frameWidth, height: frame.frameHeight, offsetX: frame.clientOffsetX, offsetY: frame.clientOffsetY };
      return { fingerprint: frame.fingerprint };
    },
  };
  return capturer;
}

export function createFullRecognizer(target: TargetWindow, variant: Variant, commands: DetectionCommands) {
  return async (fingerprint: string): Promise<Recognition | null> => {
    const answer = await commands.recognizeFrame({ ...windowKeys(target), fingerprint, options: { mode: variant === 'jieqi' ? 'jieqi' : 'xq' } });
    if (!answer) return null;
    return {
      fen: answer.fen as string,
      board: (answer.board as BoardRect | null) ?? null,
      boardDetected: !!answer.boardDetected,
      fingerprint: answer.fingerprint as string,
      ...(Array.isArray(answer.unknownCells) ? { unknownCells: answer.unknownCells as number[] } : {}),
    };
  };
}

export function createFeatures(target: TargetWindow, commands: DetectionCommands) {
  return async (fingerprint: string, cells: number[]) => (await commands.cellFeatures({ ...windowKeys(target), fingerprint, cells })).features;
}
