export * from './formats';
export * from './logger';
