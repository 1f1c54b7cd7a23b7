import { describe, expect, it } from 'vitest';
import { CaptureError, createCapturer, createFeatures, createFullRecognizer } from './adapters';
import type { detectionCommands } from '../../native/wrappers/detection';

const target = { hwnd: 77, title: '天天象棋', className: 'Chess' };
const FRAME = { frameWidth: 1280, frameHeight: 800, clientOffsetX: 8, clientOffsetY: 31, fingerprint: '0x' + '0'.repeat(16) };

function commands(failure?: string) {
  const sent: [string, unknown][] = [];
  const answer = (name: string, value: unknown) => async (params: unknown) => {
    sent.push([name, params]);
    if (failure) throw new Error(failure);
    return value;
  };
  const fake = {
    captureFrame: answer('capture', FRAME),
    recognizeFrame: answer('recognize', { fen: '9/9 w', board: { left: 1 }, boardDetected: true, fingerprint: 'f', unknownCells: [3] }),
    cellFeatures: answer('features', { features: '0xab' }),
  } as unknown as typeof detectionCommands;
  return { fake, sent };
}

describe('the capture adapter', () => {
  it('captures the connected window and keeps the frame geometry', async () => {
    const { fake, sent } = commands();
    const capturer = createCapturer(target, fake);
    expect(await capturer.capture()).toEqual({ fingerprint: FRAME.fingerprint });
    expect(sent).toEqual([['capture', { hwnd: 77, title: '天天象棋', className: 'Chess', options: {} }]]);
    expect(capturer.frameInfo).toEqual({ width: 1280, height: 800, offsetX: 8, offsetY: 31 });
  });

  it.each([
    ['未找到目标窗口', 'targetWindowClosed'],
    ['窗口已最小化，无法截屏', 'targetWindowMinimized'],
    ['截屏任务失败: 设备丢失', undefined],
  ])('maps "%s" to %s', async (message, code) => {
    const error = await createCapturer(target, commands(message).fake).capture().catch((e) => e);
    expect(error.message).toBe(message);
    expect(error instanceof CaptureError ? error.code : undefined).toBe(code);
  });
});

describe('the recognition adapters', () => {
  it.each([
    ['jieqi', 'jieqi'],
    ['xq', 'xq'],
  ] as const)('asks the %s recognition and hands its answer on', async (variant, mode) => {
    const { fake, sent } = commands();
    const answer = await createFullRecognizer(target, variant, fake)('fp');
    expect(sent[0]).toEqual(['recognize', { hwnd: 77, title: '天天象棋', className: 'Chess', fingerprint: 'fp', options: { mode } }]);
    expect(answer).toEqual({ fen: '9/9 w', board: { left: 1 }, boardDetected: true, fingerprint: 'f', unknownCells: [3] });
  });

  it('asks the detail samples of screen cells', async () => {
    const { fake, sent } = commands();
    expect(await createFeatures(target, fake)('fp', [3, 4])).toBe('0xab');
    expect(sent[0]).toEqual(['features', { hwnd: 77, title: '天天象棋', className: 'Chess', fingerprint: 'fp', cells: [3, 4] }]);
  });
});
