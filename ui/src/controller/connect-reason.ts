// The class of a failed connection for the event log, read from its message; first match wins.
const CLASSES: [string, string[]][] = [
  ['camera', ['相机', '摄像', 'camera']],
  ['permission', ['权限', '管理员', '提权', 'permission']],
  ['no_board', ['窗口', '棋盘', 'board', 'window']],
  ['capture', ['截屏', '捕获', 'capture', 'frame']],
  ['bridge', ['bridge', '引擎', 'engine', 'socket']],
];

export function connectReason(message: string): string {
  const text = message.toLowerCase();
  return CLASSES.find(([, words]) => words.some((word) => text.includes(word)))?.[0] ?? 'other';
}
