export * from './analysis-lines';
export * from './engine-api';
export * from './engine-service';
export * from './protocol';
export * from './responses';
export * from './record-variant';
