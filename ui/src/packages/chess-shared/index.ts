export * from './board';
export * from './emitter';
export * from './fen';
export * from './formats';
export * from './logger';
export * from './pieces';
export * from './pool';
export * from './uuid';
