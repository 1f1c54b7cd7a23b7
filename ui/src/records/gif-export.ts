// A game as an animated GIF: one frame per position of its main line from the start, drawn with
// the board's own skins, and written where the user chooses.
import type GIF from 'gif.js';
import { dialogCommands, fileCommands } from '../native/wrappers';
import type { Game } from '../packages/chess-game';
import { parseIccs } from '../packages/chess-shared';
import { boardSize, drawScene, loadImage, sceneImages, type BoardSkin, type PieceSkin } from '../packages/chess-ui';
import { stamp } from './record-files';
import { bytesToBase64 } from './record-text';

export const GIF_MAX_MOVES = 120;
export const GIF_MAX_WIDTH = 400;
export const GIF_QUALITY = 15;
export const GIF_FRAME_MS = 700;
export const GIF_LAST_FRAME_MS = 2000;

export interface GifLook {
  boardSkin: BoardSkin;
  pieceSkin: PieceSkin;
  flipped: boolean;
  showCoord: boolean;
}

export interface GifFrame {
  board: string[];
  lastMove: { from: number; to: number } | null;
}

export type GifEncoder = Pick<GIF, 'addFrame' | 'on' | 'render'>;
export type CreateGifEncoder = (options: { width: number; height: number; quality: number }) => GifEncoder;

// The positions of the main line, at most the first GIF_MAX_MOVES moves, with the warning when cut.
export function gifFrames(game: Game): { frames: GifFrame[]; warning: string | null } {
  const frames: GifFrame[] = [{ board: game.positionAfter(game.rootId).board, lastMove: null }];
  let node = game.node(game.rootId);
  while (node.children.length && frames.length <= GIF_MAX_MOVES) {
    node = game.node(node.children[0]);
    const { from, to } = parseIccs(node.notation!);
    frames.push({ board: game.positionAfter(node.moveNodeId).board, lastMove: { from, to } });
  }
  const cut = node.children.length > 0;
  return { frames, warning: cut ? `着法超过 ${GIF_MAX_MOVES} 步，GIF 仅包含前 ${GIF_MAX_MOVES} 步` : null };
}

export const frameDelay = (index: number, count: number) => (index === count - 1 ? GIF_LAST_FRAME_MS : GIF_FRAME_MS);

// The frames encoded, each drawn at skin size and scaled to at most GIF_MAX_WIDTH on white.
// `progress` hears the encoder's share done, 0 to 1.
export async function encodeGif(
  frames: GifFrame[], look: GifLook, createEncoder: CreateGifEncoder, progress: (ratio: number) => void = () => {},
): Promise<Uint8Array> {
  if (!frames.length) throw new Error('GIF 帧序列为空');
  const urls = new Set(frames.flatMap((f) => sceneImages({ ...look, board: f.board })));
  const images = new Map(await Promise.all([...urls].map(async (url) => [url, await loadImage(url)] as const)));
  const size = boardSize(look.boardSkin);
  const width = Math.min(GIF_MAX_WIDTH, size.width);
  const height = Math.round((size.height * width) / size.width);
  const source = Object.assign(document.createElement('canvas'), size);
  const target = Object.assign(document.createElement('canvas'), { width, height });
  const drawn = source.getContext('2d')!;
  const scaled = target.getContext('2d', { willReadFrequently: true })!;
  const encoder = createEncoder({ width, height, quality: GIF_QUALITY });
  frames.forEach((frame, index) => {
    drawScene(drawn, {
      ...look, ...frame, selected: null, targets: [], arrows: [], knightElbow: false, moving: null, effect: null,
    }, (url) => images.get(url));
    scaled.fillStyle = '#fff';
    scaled.fillRect(0, 0, width, height);
    scaled.drawImage(source, 0, 0, width, height);
    encoder.addFrame(scaled, { delay: frameDelay(index, frames.length), copy: true });
  });
  const blob = await new Promise<Blob>((resolve) => {
    encoder.on('finished', resolve);
    encoder.on('progress', progress);
    encoder.render();
  });
  return new Uint8Array(await blob.arrayBuffer());
}

// Asks where to save, then encodes and writes; answers the path, or null when cancelled. `progress`
// hears 0 once a path is chosen, then the encoder's share done.
export async function saveGameGif(
  frames: GifFrame[], look: GifLook, createEncoder: CreateGifEncoder, progress: (ratio: number) => void, now = new Date(),
): Promise<string | null> {
  const path = await dialogCommands.showSaveDialog({
    title: '导出 GIF 动图', defaultPath: `TV_${stamp(now)}.gif`, filters: [{ name: 'GIF 动图', extensions: ['gif'] }],
  });
  if (!path) return null;
  progress(0);
  const bytes = await encodeGif(frames, look, createEncoder, progress);
  await fileCommands.writeBinaryFile(path, bytesToBase64(bytes));
  return path;
}
