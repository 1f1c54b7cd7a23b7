// Log prefixes of the board bridge's parts.
export const BRIDGE_LOG_AREAS = ['Sync', 'Bridge', 'FastPath', 'Differ', 'Mover', 'PERF', 'DIAG'] as const;
