import table from './skins.json';

export interface BoardSkin {
  name: string;
  title: string;
  gridWidth: number;
  gridHeight: number;
  offsetX: number;
  offsetY: number;
  pieceScale: number;
}

export interface PieceSkin {
  name: string;
  title: string;
  width: number;
}

export const BOARD_SKINS: readonly BoardSkin[] = table.boards;
export const PIECE_SKINS: readonly PieceSkin[] = table.pieces;
export const PIECE_IMAGE_NAMES: readonly string[] = table.pieceNames;

// The named skin, or the default one with a warning when the name is not configured.
export function boardSkin(name: string): BoardSkin {
  const skin = BOARD_SKINS.find((s) => s.name === name);
  if (skin) return skin;
  console.warn(`棋盘皮肤[${name}]未配置，回退到默认皮肤`);
  return BOARD_SKINS[0]!;
}

export function pieceSkin(name: string): PieceSkin {
  const skin = PIECE_SKINS.find((s) => s.name === name);
  if (skin) return skin;
  console.warn(`棋子皮肤[${name}]未配置，回退到默认皮肤`);
  return PIECE_SKINS[0]!;
}

export const boardImagePath = (skin: BoardSkin) => `/assets/images/game/skin/board/${skin.name}/board.webp`;
export const pieceImagePath = (skin: PieceSkin, piece: string) =>
  `/assets/images/game/skin/piece/${skin.name}/${piece}.webp`;
