// How a move is picked among the book's moves for a position.
export const MOVE_SELECTION_STRATEGIES = ['bestScore', 'randomTop', 'random'] as const;
export type MoveSelectionStrategy = (typeof MOVE_SELECTION_STRATEGIES)[number];

export * from './book-key';
export * from './book-move';
export * from './book-panel';
export * from './cloud-library';
export * from './local-library';
export * from './score-descriptions';
