// One wrapper per command family; the interface calls commands only through these.
export * from './automation';
export * from './books';
export * from './capture';
export * from './clipboard';
export * from './detection';
export * from './engines';
export * from './files';
export * from './records';
export * from './schemes';
export * from './settings';
export * from './system';
export * from './updates';
export * from './window';
