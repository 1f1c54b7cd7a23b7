// PFC records: XML whose root node holds the start and whose nested nodes are the moves, read
// depth first; written flat, one node per move.
import type { RecordDocument } from '../chess-game';
import { XIANGQI_START_FEN } from '../chess-shared';
import { lineToWrite, recordFromLine, type LineMove } from './manual';
import { loadXmlParser } from './xml';

type XmlNode = { [key: string]: unknown; n?: XmlNode[] };

const text = (node: XmlNode, name: string) => (typeof node[name] === 'string' ? (node[name] as string) : '');

export async function readPfc(xml: string): Promise<RecordDocument> {
  if (typeof xml !== 'string') throw new Error('无效的PFC棋谱');
  const XMLParser = await loadXmlParser();
  const parser = new XMLParser({ ignoreAttributes: false, attributeNamePrefix: '', parseAttributeValue: false, isArray: (name: string) => name === 'n' });
  const root = (parser.parse(xml) as XmlNode).n?.[0];
  if (!root) throw new Error('无效的PFC棋谱');
  const moves: LineMove[] = [];
  // Depth first without recursion, so a deep file cannot exhaust the stack.
  const stack = [...(root.n ?? [])].reverse();
  while (stack.length) {
    const node = stack.pop()!;
    if (text(node, 'm')) moves.push({ move: text(node, 'm'), comment: text(node, 'c') });
    stack.push(...[...(node.n ?? [])].reverse());
  }
  const metadata: Record<string, string> = { Result: text(root, 'win') || '*' };
  if (text(root, 'c')) metadata.Content = text(root, 'c');
  const date = text(root, 'create-time') || text(root, 'createTime');
  if (date) metadata.Date = date;
  metadata.MoveCount = String(Math.floor(moves.length / 2));
  return recordFromLine({ fen: text(root, 'm') || XIANGQI_START_FEN, moves, metadata });
}

const ENTITIES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' };
const escapeXml = (value: string) => value.replace(/[&<>"']/g, (ch) => ENTITIES[ch]);

function localTime(now: Date): string {
  const two = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())} ${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`;
}

export function writePfc(record: RecordDocument, now: Date = new Date()): string {
  const line = lineToWrite(record);
  const attributes = (pairs: [string, string | undefined][]) => pairs.filter(([, v]) => v).map(([k, v]) => ` ${k}="${escapeXml(v!)}"`).join('');
  const root = attributes([
    ['version', '2'], ['win', line.metadata.Result || '*'], ['create-time', line.metadata.Date || localTime(now)],
    ['m', line.fen], ['c', line.metadata.Content],
  ]);
  const moves = line.moves.map(({ move, comment }) => `<n${attributes([['m', move], ['c', comment]])}/>`);
  return `<?xml version="1.0" encoding="utf-8"?>\n<n${root}>${moves.join('')}</n>`;
}
