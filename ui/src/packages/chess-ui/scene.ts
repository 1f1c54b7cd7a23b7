// Draws one frame of the board on a canvas in skin pixels: board image, coordinates, move marks,
// pieces, the moving piece and the arrows. Images come from a lookup that answers only loaded ones.
import { isHidden, sideOf } from '../chess-shared';
import { arrowPoints, boardSize, gridPoint, pieceSize, type Point } from './geometry';
import { boardImagePath, pieceImagePath, type BoardSkin, type PieceSkin } from './skins';

export const ARROW_COLOURS = { w: '#df162ae0', b: '#14db56d9' } as const;
const SPRITES = '/assets/images/game/board/';
export const spritePath = (name: string) => `${SPRITES}${name}.webp`;
export const effectPath = (name: string) => `/assets/images/game/effect/${name}.png`;

export interface Arrow {
  from: number;
  to: number;
  side: 'w' | 'b';
  // Shown at the arrow's start when several candidates are drawn.
  label?: string;
}

export interface Scene {
  boardSkin: BoardSkin;
  pieceSkin: PieceSkin;
  board: string[];
  flipped: boolean;
  showCoord: boolean;
  selected: number | null;
  lastMove: { from: number; to: number } | null;
  // The squares the selected piece may go to; a capture asks for the "path_eat" sprite.
  targets: { square: number; capture: boolean }[];
  arrows: Arrow[];
  knightElbow: boolean;
  // A piece on its way: drawn between the squares at `progress` (0..1), its target left empty.
  moving: { piece: string; from: number; to: number; progress: number } | null;
  effect: 'capture' | 'check' | null;
}

// What a board shows, without the drawing's own motion.
export type BoardView = Omit<Scene, 'moving' | 'effect'>;

export type ImageLookup = (url: string) => ImageBitmap | null | undefined;

export function pieceImageName(letter: string): string {
  return (sideOf(letter) === 'w' ? 'w' : 'b') + letter.toLowerCase();
}

// Every image a scene may draw, for loading ahead.
export function sceneImages(scene: Pick<Scene, 'boardSkin' | 'pieceSkin' | 'board'> & { effect?: Scene['effect'] }): string[] {
  const pieces = new Set(scene.board.filter((p) => p && !isHidden(p)).map(pieceImageName));
  return [
    boardImagePath(scene.boardSkin),
    ...[...pieces].map((name) => pieceImagePath(scene.pieceSkin, name)),
    ...['selection', 'from', 'to', 'path_go', 'path_eat'].map(spritePath),
    ...(scene.effect ? [effectPath(`${scene.effect}_animate`)] : []),
  ];
}

const CN_FILES = '九八七六五四三二一';

function drawCoordinates(g: CanvasRenderingContext2D, skin: BoardSkin, flipped: boolean) {
  const { height } = boardSize(skin);
  g.save();
  g.fillStyle = 'rgba(60,40,20,0.85)';
  g.font = `${Math.round(skin.gridHeight * 0.28)}px sans-serif`;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  for (let file = 0; file < 9; file++) {
    const x = skin.offsetX + (flipped ? 8 - file : file) * skin.gridWidth;
    // Red counts its files from its right in Chinese numerals, black in digits from its own right.
    const red = CN_FILES[file];
    const black = String(file + 1);
    const bottom = flipped ? black : red;
    const top = flipped ? red : black;
    g.fillText(top, x, skin.offsetY * 0.32);
    g.fillText(bottom, x, height - skin.offsetY * 0.32);
  }
  g.restore();
}

// The back of a hidden piece, drawn once per side and size: shadows are slow to draw each frame.
const backs = new Map<string, HTMLCanvasElement>();

function hiddenBack(letter: string, size: number): HTMLCanvasElement {
  const key = `${letter}${size}`;
  let back = backs.get(key);
  if (back) return back;
  back = document.createElement('canvas');
  const scale = 2;
  back.width = back.height = Math.ceil(size * scale);
  const g = back.getContext('2d')!;
  g.scale(scale, scale);
  const c = size / 2;
  const r = size / 2 - 2;
  const face = g.createRadialGradient(c - r / 3, c - r / 3, r / 6, c, c, r);
  face.addColorStop(0, '#7a5a3a');
  face.addColorStop(1, '#3e2a18');
  g.shadowColor = 'rgba(0,0,0,0.35)';
  g.shadowBlur = 3;
  g.shadowOffsetY = 1.5;
  g.fillStyle = face;
  g.beginPath();
  g.arc(c, c, r, 0, Math.PI * 2);
  g.fill();
  g.shadowColor = 'transparent';
  g.lineWidth = 2.5;
  g.strokeStyle = letter === 'X' ? '#d8242c' : '#e8e0d0';
  g.beginPath();
  g.arc(c, c, r - 5, 0, Math.PI * 2);
  g.stroke();
  backs.set(key, back);
  return back;
}

function drawPiece(g: CanvasRenderingContext2D, scene: Scene, image: ImageLookup, letter: string, at: Point) {
  const size = pieceSize(scene.boardSkin, scene.pieceSkin.width);
  if (isHidden(letter)) return g.drawImage(hiddenBack(letter, size), at.x - size / 2, at.y - size / 2, size, size);
  const img = image(pieceImagePath(scene.pieceSkin, pieceImageName(letter)));
  if (img) g.drawImage(img, at.x - size / 2, at.y - size / 2, size, size);
}

function drawSprite(g: CanvasRenderingContext2D, scene: Scene, image: ImageLookup, url: string, square: number) {
  const img = image(url);
  if (!img) return;
  const size = pieceSize(scene.boardSkin, scene.pieceSkin.width);
  const at = gridPoint(scene.boardSkin, square, scene.flipped);
  g.drawImage(img, at.x - size / 2, at.y - size / 2, size, size);
}

function drawArrow(g: CanvasRenderingContext2D, scene: Scene, arrow: Arrow) {
  const points = arrowPoints(scene.boardSkin, arrow.from, arrow.to, { flipped: scene.flipped, knightElbow: scene.knightElbow });
  const width = scene.boardSkin.gridWidth * 0.16;
  const head = width * 2.6;
  const end = points[points.length - 1];
  const before = points[points.length - 2];
  const angle = Math.atan2(end.y - before.y, end.x - before.x);
  const tip = { x: end.x - Math.cos(angle) * width, y: end.y - Math.sin(angle) * width };
  const base = { x: tip.x - Math.cos(angle) * head, y: tip.y - Math.sin(angle) * head };
  g.save();
  g.strokeStyle = g.fillStyle = ARROW_COLOURS[arrow.side];
  g.lineWidth = width;
  g.lineCap = 'round';
  g.lineJoin = 'round';
  g.beginPath();
  g.moveTo(points[0].x, points[0].y);
  for (const p of points.slice(1, -1)) g.lineTo(p.x, p.y);
  g.lineTo(base.x, base.y);
  g.stroke();
  g.beginPath();
  g.moveTo(tip.x, tip.y);
  g.lineTo(base.x + Math.sin(angle) * head * 0.6, base.y - Math.cos(angle) * head * 0.6);
  g.lineTo(base.x - Math.sin(angle) * head * 0.6, base.y + Math.cos(angle) * head * 0.6);
  g.closePath();
  g.fill();
  if (arrow.label) {
    const r = width * 1.6;
    g.beginPath();
    g.arc(points[0].x, points[0].y, r, 0, Math.PI * 2);
    g.fill();
    g.fillStyle = '#fff';
    g.font = `bold ${Math.round(r * 1.4)}px sans-serif`;
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    g.fillText(arrow.label, points[0].x, points[0].y + 0.5);
  }
  g.restore();
}

export function drawScene(g: CanvasRenderingContext2D, scene: Scene, image: ImageLookup) {
  const { width, height } = boardSize(scene.boardSkin);
  g.clearRect(0, 0, width, height);
  const board = image(boardImagePath(scene.boardSkin));
  if (board) g.drawImage(board, 0, 0, width, height);
  if (scene.showCoord) drawCoordinates(g, scene.boardSkin, scene.flipped);
  if (scene.lastMove) {
    drawSprite(g, scene, image, spritePath('from'), scene.lastMove.from);
    drawSprite(g, scene, image, spritePath('to'), scene.lastMove.to);
  }
  scene.board.forEach((letter, square) => {
    if (!letter || (scene.moving && square === scene.moving.to)) return;
    drawPiece(g, scene, image, letter, gridPoint(scene.boardSkin, square, scene.flipped));
  });
  if (scene.selected !== null) drawSprite(g, scene, image, spritePath('selection'), scene.selected);
  for (const target of scene.targets) {
    drawSprite(g, scene, image, spritePath(target.capture ? 'path_eat' : 'path_go'), target.square);
  }
  if (scene.moving) {
    const a = gridPoint(scene.boardSkin, scene.moving.from, scene.flipped);
    const b = gridPoint(scene.boardSkin, scene.moving.to, scene.flipped);
    const t = scene.moving.progress;
    drawPiece(g, scene, image, scene.moving.piece, { x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t });
  }
  if (scene.effect && scene.lastMove) {
    drawSprite(g, scene, image, effectPath(`${scene.effect}_animate`), scene.lastMove.to);
  }
  for (const arrow of scene.arrows) drawArrow(g, scene, arrow);
}

