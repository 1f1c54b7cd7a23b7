// Log prefixes of the board bridge's parts.
export const BRIDGE_LOG_AREAS = ['Sync', 'Bridge', 'FastPath', 'Differ', 'Mover', 'PERF', 'DIAG'] as const;

export * from './game-sync';
export * from './pool-tracker';
export * from './start-cache';
export * from './sync-types';
export * from './adapters';
export * from './differ';
export * from './fast-path';
export * from './feature-text';
export * from './window-title';
export * from './analyzer';
export * from './analyzer-plugin';
export * from './analyzer-options';
export * from './book-pick';
export * from './auto-click';
export * from './auto-restart';
export * from './bridge-config';
export * from './bridge-plugin';
export * from './bridge-runtime';
export * from './bridge-service';
export * from './coord-manager';
export * from './diagnostics';
export * from './mover';
export * from './watchdog';
