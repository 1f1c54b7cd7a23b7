export * from './formats';
export * from './gbk';
export * from './manual';
export * from './opening';
export * from './result';
export * from './xml';
