// A record's cover: its start position drawn with the default skins on a canvas of its own, as a
// picture address. A position that cannot be read gives a picture saying so; a canvas that cannot
// be drawn on fails, and the list shows its failure text instead.
import { positionFromFen } from '../packages/chess-game';
import { boardSkin, drawScene, loadImage, pieceSkin, sceneImages, type ImageLookup, type Scene } from '../packages/chess-ui';

export const COVER_WIDTH = 500;
export const COVER_HEIGHT = 550;
export const COVER_FAILED = '封面生成失败';
export const INVALID_POSITION = '局面无效';

export type CanvasMaker = (width: number, height: number) => HTMLCanvasElement;

const makeCanvas: CanvasMaker = (width, height) => Object.assign(document.createElement('canvas'), { width, height });

function sceneOf(board: string[]): Scene {
  return {
    boardSkin: boardSkin('default'), pieceSkin: pieceSkin('default'), board, flipped: false, showCoord: false,
    selected: null, lastMove: null, targets: [], arrows: [], knightElbow: false, moving: null, effect: null,
  };
}

function drawInvalid(g: CanvasRenderingContext2D) {
  g.fillStyle = '#f2ede4';
  g.fillRect(0, 0, COVER_WIDTH, COVER_HEIGHT);
  g.fillStyle = '#c0392b';
  g.font = 'bold 48px sans-serif';
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillText(INVALID_POSITION, COVER_WIDTH / 2, COVER_HEIGHT / 2);
}

export async function drawCover(fen: string, make: CanvasMaker = makeCanvas): Promise<string> {
  const canvas = make(COVER_WIDTH, COVER_HEIGHT);
  const g = canvas.getContext('2d');
  if (!g) throw new Error('画布不可用');
  let board: string[] | null = null;
  try {
    board = positionFromFen(fen).board;
  } catch {
    drawInvalid(g);
  }
  if (board) {
    const scene = sceneOf(board);
    const loaded = new Map<string, ImageBitmap | null>();
    await Promise.all(sceneImages(scene).map(async (url) => loaded.set(url, await loadImage(url))));
    const images: ImageLookup = (url) => loaded.get(url);
    g.fillStyle = '#fff';
    g.fillRect(0, 0, COVER_WIDTH, COVER_HEIGHT);
    drawScene(g, scene, images);
  }
  return canvas.toDataURL('image/jpeg', 0.9);
}

// Covers are drawn once per position; a failed drawing is tried again next time.
const covers = new Map<string, Promise<string>>();

export function coverOf(fen: string): Promise<string> {
  let cover = covers.get(fen);
  if (!cover) {
    covers.set(fen, (cover = drawCover(fen)));
    cover.catch(() => covers.delete(fen));
  }
  return cover;
}
