// A scripted UCI engine: each command line that equals a key, or starts with it and a space, is
// answered with the lines of the longest such key; a command no key names gets no answer. Lines may carry the
// "[stderr] " mark of the engine's error stream.
export type UciReplies = Record<string, string[]>;

export const DEFAULT_UCI_REPLIES: UciReplies = {
  uci: ['id name FakeEngine', 'id author Tolvane', 'uciok'],
  isready: ['readyok'],
  go: ['info depth 1 score cp 12 pv h2e2', 'bestmove h2e2'],
};

export function uciAnswer(replies: UciReplies, command: string): string[] {
  const all = { ...DEFAULT_UCI_REPLIES, ...replies };
  const key = Object.keys(all)
    .filter((k) => command === k || command.startsWith(`${k} `))
    .sort((a, b) => b.length - a.length)[0];
  return key ? [...all[key]] : [];
}
