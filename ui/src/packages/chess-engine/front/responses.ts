// Reading an engine's lines: which kind each is, and the data of info, bestmove, id and option lines.
import type { ProtocolAdapter } from './protocol';

export interface Score {
  cp?: number;
  mate?: number;
}

export interface InfoRecord {
  depth?: number | string;
  seldepth?: number | string;
  time?: number | string;
  nodes?: number | string;
  multipv?: number | string;
  score?: Score;
  pv?: string;
  string?: string;
  wdl?: [number, number, number];
  // Added by the engine service to records with a pv.
  searchFen?: string | null;
  pvMoves?: string[];
  pvFirstMove?: string;
  [key: string]: unknown;
}

export interface BestMove {
  move: string | null;
  ponder: string | null;
  score: string | null;
}

export interface EngineIdentity {
  name?: string;
  version?: string;
  author?: string;
}

export interface OptionDeclaration {
  name: string;
  type: string;
  default: string;
  min?: number;
  max?: number;
  options: string[];
}

export type ParsedResponse =
  | { type: 'uciok' | 'ucciok' | 'readyok' | 'debug' | 'unknown'; data: string }
  | { type: 'info'; data: InfoRecord }
  | { type: 'id'; data: EngineIdentity }
  | { type: 'option'; data: OptionDeclaration | null }
  | { type: 'bestmove'; data: BestMove };

const VALUE_KEYWORDS = new Set([
  'depth', 'seldepth', 'time', 'nodes', 'pv', 'multipv', 'score', 'currmove', 'currmovenumber', 'hashfull',
  'nps', 'tbhits', 'cpuload', 'string', 'refutation', 'currline',
]);

const isInteger = (token: string | undefined) => token !== undefined && /^[-+]?\d+$/.test(token);
const valueOf = (token: string) => (isInteger(token) ? Number(token) : token);

export function parseInfo(line: string): InfoRecord {
  const tokens = line.split(' ');
  const info: InfoRecord = {};
  for (let i = 1; i < tokens.length; i++) {
    const key = tokens[i];
    if (key === 'pv' || key === 'string') {
      info[key] = tokens.slice(i + 1).join(' ');
      break;
    }
    if (key === 'score') {
      const kind = tokens[i + 1];
      if ((kind === 'cp' || kind === 'mate') && isInteger(tokens[i + 2])) {
        info.score = { [kind]: Number(tokens[i + 2]) };
        i += 2;
      } else if (isInteger(kind)) {
        info.score = { cp: Number(kind) };
        i += 1;
      }
      continue;
    }
    if (key === 'wdl' && [1, 2, 3].every((k) => isInteger(tokens[i + k]))) {
      info.wdl = [1, 2, 3].map((k) => Number(tokens[i + k])) as [number, number, number];
      i += 3;
      continue;
    }
    if (VALUE_KEYWORDS.has(key) && tokens[i + 1] !== undefined) {
      info[key] = valueOf(tokens[++i]);
      continue;
    }
    if (key) info[key] = '';
  }
  return info;
}

export function parseBestMove(line: string): BestMove {
  if (line.includes('nobestmove')) return { move: null, ponder: null, score: null };
  const tokens = line.split(' ');
  return { move: tokens[1] || null, ponder: tokens[3] || null, score: tokens[5] || null };
}

const VERSION_START = /\d{4}-\d{2}-\d{2}|\d+(?:\.\d+)+/;

// "id name Foo version 2", "id name Foo 2.1", "id name Foo 2026-10-30"; "id author ...".
export function parseId(line: string): EngineIdentity {
  if (line.startsWith('id author ')) return { author: line.slice('id author '.length).trim() };
  if (!line.startsWith('id name ')) return {};
  const text = line.slice('id name '.length).trim();
  const split = / version /.exec(text);
  if (split) return { name: text.slice(0, split.index).trim(), version: text.slice(split.index + split[0].length).trim() };
  const found = VERSION_START.exec(text);
  if (found && found.index > 0) return { name: text.slice(0, found.index).trim(), version: text.slice(found.index).trim() };
  return { name: text, version: '' };
}

const OPTION_STOPS = new Set(['min', 'max', 'var']);

export function parseOption(line: string, adapter: ProtocolAdapter): OptionDeclaration | null {
  const start = adapter.optionStart(line);
  if (start < 0) return null;
  const rest = line.slice(start + 'option name'.length);
  const typeAt = rest.indexOf(' type ');
  if (typeAt < 0) return null;
  const name = rest.slice(0, typeAt).trim();
  const tokens = rest.slice(typeAt + ' type '.length).trim().split(/\s+/);
  const option: OptionDeclaration = { name, type: tokens[0] ?? '', default: '', options: [] };
  for (let i = 1; i < tokens.length; i++) {
    const word = tokens[i];
    if (word === 'default') {
      const words: string[] = [];
      while (i + 1 < tokens.length && !OPTION_STOPS.has(tokens[i + 1])) words.push(tokens[++i]);
      option.default = words.join(' ');
    } else if ((word === 'min' || word === 'max') && isInteger(tokens[i + 1])) {
      option[word] = Number(tokens[++i]);
    } else if (word === 'var' && tokens[i + 1] !== undefined) {
      option.options.push(tokens[++i]);
    }
  }
  return option;
}

// The first matching rule decides a line's kind.
export function parseResponse(line: string, adapter: ProtocolAdapter): ParsedResponse {
  if (line.includes('uciok')) return { type: 'uciok', data: line };
  if (line.includes('ucciok')) return { type: 'ucciok', data: line };
  if (line.includes('readyok')) return { type: 'readyok', data: line };
  if (line.startsWith('debug')) return { type: 'debug', data: line };
  if (line.startsWith('info')) return { type: 'info', data: parseInfo(line) };
  if (line.startsWith('id')) return { type: 'id', data: parseId(line) };
  if (line.startsWith('option')) return { type: 'option', data: parseOption(line, adapter) };
  if (line.includes('bestmove')) return { type: 'bestmove', data: parseBestMove(line) };
  return { type: 'unknown', data: line };
}
