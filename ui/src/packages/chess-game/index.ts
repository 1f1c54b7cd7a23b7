// Rule sets the game model judges by; the Jieqi variant has its own.
export const GAME_RULES = ['asian', 'chinese', 'tencent'] as const;
export type GameRule = (typeof GAME_RULES)[number];

export * from './game';
export * from './handicap';
export * from './hash';
export * from './moves';
export * from './play';
export * from './pool-estimate';
export * from './position';
export * from './record';
export * from './rules';
export * from './tree';
