// PGN records: tag lines, then the moves with comments; moves are read in ICCS, Chinese, WXF or
// number notation and written in Chinese (a Jieqi move with identity letters as it stands).
import type { RecordDocument } from '../chess-game';
import { fromChinese, fromNumberNotation, fromWxf, toChinese, XIANGQI_START_FEN } from '../chess-shared';
import { Game } from '../chess-game';
import { lineToWrite, positionsOf, recordFromLine, type LineMove } from './manual';
import { pgnResult, readOutcome } from './result';

const TAG_KEYS: Record<string, string> = {
  title: 'Title', red: 'WhitePlayer', redteam: 'WhiteTeam', black: 'BlackPlayer', blackteam: 'BlackTeam', date: 'Date',
  round: 'Round', format: 'Format', ecco: 'Ecco', opening: 'Opening', result: 'Result',
};

const unescapeTag = (value: string) => value.replace(/\\(["\\])/g, '$1');
const escapeTag = (value: string) => value.replace(/["\\]/g, (ch) => `\\${ch}`);

interface Token {
  comment: boolean;
  text: string;
}

// Comments kept, variations (with whatever they hold) dropped, words split on blanks.
function tokenize(text: string): Token[] {
  const tokens: Token[] = [];
  let depth = 0;
  for (let i = 0; i < text.length; ) {
    const ch = text[i];
    if (ch === '{' || ch === ';') {
      const end = ch === '{' ? text.indexOf('}', i + 1) : text.indexOf('\n', i + 1);
      const stop = end < 0 ? text.length : end;
      if (!depth) tokens.push({ comment: true, text: text.slice(i + 1, stop).trim() });
      i = stop + 1;
    } else if (ch === '(' || ch === ')') {
      depth = Math.max(0, depth + (ch === '(' ? 1 : -1));
      i++;
    } else if (/[\s}]/.test(ch)) i++;
    else {
      let end = i + 1;
      while (end < text.length && !/[\s{};()]/.test(text[end])) end++;
      if (!depth) tokens.push({ comment: false, text: text.slice(i, end) });
      i = end;
    }
  }
  return tokens;
}

function readMoveText(game: Game, word: string): string {
  if (/^[a-i][0-9][a-i][0-9][KABNRCPkabnrcp]{0,2}$/.test(word)) return word;
  if (/^[A-I][0-9][A-I][0-9]$/.test(word)) return word.toLowerCase();
  const { board, side } = game.position;
  if (/^[A-Za-z]/.test(word)) {
    const wxf = fromWxf(board, word, side);
    if (wxf) return wxf;
  }
  if (/^\d/.test(word)) {
    const number = fromNumberNotation(board, word);
    if (number) return number;
  }
  return fromChinese(board, word, side);
}

export function readPgn(text: unknown): RecordDocument {
  if (typeof text !== 'string') throw new Error('请传递PGN棋谱字符串');
  const lines = text.replace(/\r\n?/g, '\n').split('\n');
  const metadata: Record<string, string> = {};
  let fen = XIANGQI_START_FEN;
  let at = 0;
  for (; at < lines.length; at++) {
    const line = lines[at].trim();
    if (!line) continue;
    const tag = /^\[([A-Za-z0-9_]+)\s+"((?:[^"\\]|\\.)*)"\s*\]$/.exec(line);
    if (!tag) break;
    const value = unescapeTag(tag[2]);
    metadata[tag[1]] = value;
    const key = TAG_KEYS[tag[1].toLowerCase()];
    if (key) metadata[key] = value;
    if (tag[1].toLowerCase() === 'fen' && value.trim()) fen = value;
  }
  const game = new Game(fen);
  const moves: LineMove[] = [];
  let startComment = '';
  const addComment = (comment: string) => {
    const last = moves[moves.length - 1];
    if (last) last.comment = last.comment ? `${last.comment}\n${comment}` : comment;
    else startComment = startComment ? `${startComment}\n${comment}` : comment;
  };
  for (const token of tokenize(lines.slice(at).join('\n'))) {
    if (token.comment) {
      if (token.text) addComment(token.text);
      continue;
    }
    const word = token.text.replace(/^\d+(\.\.\.|\.)/, '');
    if (!word || /^\.+$/.test(word) || /^\$\d+$/.test(word)) continue;
    if (readOutcome(word)) {
      metadata.Result = word;
      break;
    }
    const move = game.play(readMoveText(game, word)).notation!;
    moves.push({ move, comment: '' });
  }
  metadata.MoveCount = String(Math.floor(moves.length / 2));
  return recordFromLine({ fen, moves, metadata, startComment });
}

export function writePgn(record: RecordDocument): string {
  const line = lineToWrite(record);
  const lines = [`[FEN "${escapeTag(line.fen)}"]`];
  for (const [key, value] of Object.entries(line.metadata)) {
    if (!value || key === '_raw' || key.toLowerCase() === 'fen') continue;
    lines.push(`[${key} "${escapeTag(key === 'Result' ? pgnResult(value) : value)}"]`);
  }
  if (line.startComment) lines.push(`{${line.startComment}}`);
  const positions = positionsOf(line);
  const texts = line.moves.map(({ move, comment }, i) => {
    const text = move.length > 4 ? move : toChinese(positions[i].board, move);
    return comment ? `${text} {${comment}}` : text;
  });
  for (let i = 0; i < texts.length; i += 2) {
    lines.push(`${i / 2 + 1}. ${texts[i]} ${texts[i + 1] ?? pgnResult(line.metadata.Result)}`);
  }
  return lines.join('\n');
}
