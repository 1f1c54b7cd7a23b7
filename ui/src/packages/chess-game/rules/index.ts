export * from './classify';
export * from './referee';
export * from './repetition';
export * from './rule-sets';
export * from './types';
