// Console logging with a bracketed area prefix, so lines of one area can be told apart.
export interface Logger {
  info(...args: unknown[]): void;
  warn(...args: unknown[]): void;
  error(...args: unknown[]): void;
}

export function createLogger(area?: string): Logger {
  const prefix = area ? [`[${area}]`] : [];
  return {
    info: (...args) => console.info(...prefix, ...args),
    warn: (...args) => console.warn(...prefix, ...args),
    error: (...args) => console.error(...prefix, ...args),
  };
}
