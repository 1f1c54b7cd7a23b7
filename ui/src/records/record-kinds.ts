// The record file kinds: which extensions open as which kind, how each is stored, which can be saved.
export interface RecordKind {
  kind: string;
  label: string;
  extensions: string[];
  binary: boolean;
  saveable: boolean;
}

export const RECORD_KINDS: RecordKind[] = [
  { kind: 'pgn', label: '标准棋谱文件', extensions: ['pgn'], binary: false, saveable: true },
  { kind: 'xqf', label: '象棋巫师文件', extensions: ['xqf'], binary: true, saveable: true },
  { kind: 'pfc', label: '鹏飞象棋文件', extensions: ['pfc'], binary: false, saveable: true },
  { kind: 'mxq', label: '奕天象棋文件', extensions: ['mxq'], binary: true, saveable: true },
  { kind: 'che', label: 'QQ象棋文件', extensions: ['che'], binary: true, saveable: true },
  { kind: 'cbl', label: '象棋桥棋谱文件', extensions: ['cbl', 'cbr'], binary: true, saveable: false },
  { kind: 'dhtmlxq', label: '东萍文字棋谱', extensions: ['dhtmlxq'], binary: false, saveable: true },
  { kind: 'fen', label: '局面代码文件', extensions: ['fen'], binary: false, saveable: true },
];

export const DEFAULT_SAVE_KIND = 'pgn';

const extensionOf = (path: string) => {
  const name = path.split(/[\\/]/).pop() ?? '';
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
};

export const kindOfExtension = (path: string) => RECORD_KINDS.find((k) => k.extensions.includes(extensionOf(path))) ?? null;

export function kindToOpen(path: string): RecordKind {
  const kind = kindOfExtension(path);
  if (!kind) throw new Error(`暂不支持此棋谱文件，支持：${RECORD_KINDS.map((k) => k.kind).join(',')}`);
  return kind;
}

// A chosen name without a known extension gets the kind's in place of what it has.
export function pathToSave(path: string, kind: RecordKind): string {
  if (kindOfExtension(path)?.saveable) return path;
  const dot = path.lastIndexOf('.');
  const slash = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  const stem = dot > slash + 1 ? path.slice(0, dot) : path;
  return `${stem}.${kind.extensions[0]}`;
}

export function saveFilters() {
  return RECORD_KINDS.filter((k) => k.saveable).map((k) => ({ name: k.label, extensions: k.extensions }));
}
