// Rule sets the game model judges by; the Jieqi variant has its own.
export const GAME_RULES = ['asian', 'chinese', 'tencent'] as const;
export type GameRule = (typeof GAME_RULES)[number];

export type Variant = 'xq' | 'jieqi';
