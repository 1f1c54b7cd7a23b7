// Capture, recognition and clicks on the fake game clients, with the application's frame cache:
// one latest frame for all windows, checked by its fingerprint, and a board rectangle per window
// that makes captures carry the board feature text.
import { boardFeatureText, detailSample, detailText, frameFingerprint } from './features';
import type { Point, Scene } from './game-client';
import { read } from './files';
import type { Args, FakeNative, FakeWindow, Handler } from './types';

interface Frame {
  fingerprint: string;
  hwnd: number;
  // The points as the window showed them, and the placement they stand for.
  screen: string[];
  placement: string;
  capture: number;
}

interface DetectState {
  latest: Frame | null;
  rects: Map<number, { manual: boolean; cellW: number; cellH: number }>;
}

const states = new WeakMap<FakeNative, DetectState>();
const stateOf = (fake: FakeNative) =>
  states.get(fake) ?? states.set(fake, { latest: null, rects: new Map() }).get(fake)!;

const NO_TARGET = '缺少 hwnd 或 title 参数';
const notFound = (title: string) => `未找到「${title}」窗口，请确认应用已打开`;

function wildcard(text: string, pattern: string): boolean {
  const regex = pattern.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*+/g, '.*').replace(/\?/g, '.');
  return new RegExp(`^${regex}$`, 'su').test(text);
}

// The window a command names by `hwnd`, or by `title` (a pattern with "*") and `className`.
export function targetWindow(fake: FakeNative, target: Args | undefined): FakeWindow {
  if (!target || typeof target !== 'object' || !Object.keys(target).length) throw NO_TARGET;
  const { hwnd, title, className } = target;
  const byHandle = Number.isInteger(hwnd) && hwnd !== 0 && fake.script.windows.find((w) => w.hwnd === hwnd);
  if (byHandle) return byHandle;
  if (typeof title !== 'string') throw NO_TARGET;
  const windows = fake.script.windows;
  if (typeof className === 'string' && className) {
    const ofClass = windows.filter((w) => w.className === className && w.title);
    const found = title ? ofClass.find((w) => wildcard(w.title, title)) : undefined;
    if (found) return found;
    if (ofClass.length === 1) return ofClass[0];
    if (!ofClass.length) throw notFound(title);
    throw `找到 ${ofClass.length} 个「${className}」窗口但标题都不匹配，请重新选择目标窗口`;
  }
  const found = title.includes('*') ? windows.find((w) => w.title && wildcard(w.title, title)) : windows.find((w) => w.title === title);
  if (!found) throw notFound(title);
  return found;
}

const sceneOf = (fake: FakeNative, hwnd: number): Scene | undefined => fake.scenes.get(hwnd);

function latestMatching(fake: FakeNative, fingerprint: unknown): Frame {
  if (typeof fingerprint !== 'string') throw '缺少 fingerprint';
  const { latest } = stateOf(fake);
  if (!latest) throw '无缓存帧，请先采集';
  if (latest.fingerprint !== fingerprint) throw '帧已被更新的截图覆盖，请重新采集';
  return latest;
}

function capture(fake: FakeNative, params: Args) {
  const window = targetWindow(fake, params);
  if (window.minimized) throw '窗口已最小化，无法截图';
  const scene = sceneOf(fake, window.hwnd);
  scene?.captured();
  const screen = scene && !scene.script.noBoard ? scene.screen() : Array<string>(90).fill('');
  const placement = scene?.fen().split(' ')[0] ?? '';
  const rect = stateOf(fake).rects.get(window.hwnd);
  const fingerprint =
    rect && rect.cellW >= 1 && rect.cellH >= 1 ? boardFeatureText(screen) : frameFingerprint(`${window.hwnd}:${screen.join(',')}`);
  stateOf(fake).latest = { fingerprint, hwnd: window.hwnd, screen, placement, capture: scene?.captures ?? 0 };
  const frame = scene?.script.frame ?? { width: 800, height: 600, clientOffsetX: 0, clientOffsetY: 0 };
  return {
    frameWidth: frame.width, frameHeight: frame.height,
    clientOffsetX: frame.clientOffsetX, clientOffsetY: frame.clientOffsetY, fingerprint,
  };
}

function recognize(fake: FakeNative, params: Args) {
  const window = targetWindow(fake, params);
  const frame = latestMatching(fake, params?.fingerprint);
  const scene = sceneOf(fake, frame.hwnd);
  const { rects } = stateOf(fake);
  if (!scene || scene.script.noBoard) {
    if (rects.get(window.hwnd)?.manual === false) rects.delete(window.hwnd);
    return { fingerprint: null, board: { left: 0, top: 0, width: 0, height: 0, gridWidth: 0, gridHeight: 0, radius: 0 }, fen: '', boardDetected: false };
  }
  const { left, top, gridWidth, gridHeight } = scene.script.board;
  if (!rects.has(window.hwnd)) rects.set(window.hwnd, { manual: false, cellW: gridWidth, cellH: gridHeight });
  // The side-to-move field names the user's side.
  const fen = `${frame.placement} ${scene.script.userSide} - - 0 1`;
  return {
    fingerprint: boardFeatureText(frame.screen),
    board: { left, top, width: 8 * gridWidth, height: 9 * gridHeight, gridWidth, gridHeight, radius: Math.round(gridWidth * 0.45) },
    fen,
    boardDetected: true,
  };
}

function cellFeatures(fake: FakeNative, params: Args) {
  const window = targetWindow(fake, params);
  const frame = latestMatching(fake, params?.fingerprint);
  if (!stateOf(fake).rects.has(window.hwnd)) throw '棋盘区域未定标，无法取格细节';
  const noise = sceneOf(fake, frame.hwnd)?.script.detailNoise ?? 0;
  const cells: number[] = Array.isArray(params.cells) ? params.cells.filter((c: unknown) => Number.isInteger(c)) : [];
  const samples = cells.map((cell) =>
    cell >= 0 && cell < 90 ? detailSample(frame.screen[cell], frame.capture, cell, noise) : new Uint8Array(768),
  );
  return { features: detailText(samples) };
}

function setBoardRect(fake: FakeNative, params: Args) {
  const window = targetWindow(fake, params);
  if (!params || typeof params !== 'object' || !('rect' in params)) throw '缺少 rect';
  const rect = params.rect && typeof params.rect === 'object' ? params.rect : {};
  const int = (v: unknown) => (Number.isInteger(v) ? (v as number) : 0);
  const width = int(rect.width);
  const height = int(rect.height);
  if (width <= 0 || height <= 0) throw '棋盘矩形无效';
  const cellW = int(rect.gridWidth) > 0 ? int(rect.gridWidth) : Math.floor((width + 4) / 8);
  const cellH = int(rect.gridHeight) > 0 ? int(rect.gridHeight) : Math.floor((height + 4) / 9);
  stateOf(fake).rects.set(window.hwnd, { manual: true, cellW, cellH });
  return null;
}

function boardsIn(fake: FakeNative, params: Args) {
  const window = targetWindow(fake, params);
  if (window.minimized) throw '截屏任务失败: 窗口已最小化，无法截图';
  const scene = sceneOf(fake, window.hwnd);
  if (!scene || scene.script.noBoard) return [];
  const { left, top, gridWidth, gridHeight } = scene.script.board;
  const { clientOffsetX, clientOffsetY } = scene.script.frame;
  return [{ left: left + clientOffsetX, top: top + clientOffsetY, width: 8 * gridWidth, height: 9 * gridHeight, cellW: gridWidth, cellH: gridHeight, thumb: '' }];
}

// A click on a window: on a scene it lands on the board; elsewhere it is only recorded.
function click(fake: FakeNative, options: Args, points: Point[]) {
  const hasTarget = options && (options.hwnd !== undefined || options.title !== undefined);
  const window = hasTarget ? targetWindow(fake, options) : undefined;
  const scene = window ? sceneOf(fake, window.hwnd) : fake.scenes.values().next().value;
  for (const point of points) scene?.click(point);
  return { ok: true };
}

const point = (x: unknown, y: unknown): Point => ({ x: Number(x), y: Number(y) });
const move = ({ options }: Args, fake: FakeNative) =>
  click(fake, options, [point(options?.fromX, options?.fromY), point(options?.toX, options?.toY)]);
const single = ({ options }: Args, fake: FakeNative) => click(fake, options, [point(options?.x, options?.y)]);

function boardPicture(fake: FakeNative) {
  const answer = fake.script.boardPictures.shift() ?? {};
  if (typeof answer === 'string') throw answer;
  return answer;
}

export const detectionHandlers: Record<string, Handler> = {
  detect_detect_board: (_, fake) => boardPicture(fake),
  detect_detect_board_file: ({ path }, fake) => (read(fake, path), boardPicture(fake)),
  detect_capture_frame: ({ params }, fake) => capture(fake, params),
  detect_recognize_frame: ({ params }, fake) => recognize(fake, params),
  detect_cell_features: ({ params }, fake) => cellFeatures(fake, params),
  detect_set_board_rect: ({ params }, fake) => setBoardRect(fake, params),
  detect_board_probe: ({ params }, fake) => boardsIn(fake, params).length > 0,
  detect_board_picker: ({ params }, fake) => ({ boards: boardsIn(fake, params) }),
  automation_send_message_move: move,
  automation_move_mouse_move: move,
  automation_send_message: single,
  automation_move_mouse_click: single,
  automation_post_message: single,
  // Scripted answers of image matching, taken in order; none found once they are used up.
  automation_match_image: (_, fake) => fake.script.imageMatches.shift() ?? { found: false, matches: [] },
};
