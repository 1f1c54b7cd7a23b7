// The two engine protocols as text lines: what each sends for greeting, options, positions and
// searches, and which lines end a greeting or a search.

export interface GoOptions {
  depth?: number;
  movetime?: number;
  nodes?: number;
  infinite?: boolean;
  ponder?: boolean;
  searchmoves?: string[];
}

export interface ProtocolAdapter {
  protocol: 'uci' | 'ucci';
  greeting: string;
  greetingEnd: string;
  // UCCI has no new-game command.
  newGame: string | null;
  // Only UCI engines are told a MultiPV count.
  multiPv: boolean;
  ready: string;
  readyEnd: string;
  stop: string;
  ponderHit: string;
  quit: string;
  searchEnds: string[];
  optionLine(name: string, value: string | number | boolean): string;
  positionLine(fen?: string | null, moves?: string[]): string;
  goLine(options: GoOptions): string;
  // Where an option declaration may stand in a line.
  optionStart(line: string): number;
}

function positionLine(fen?: string | null, moves: string[] = []): string {
  const start = fen ? `position fen ${fen}` : 'position startpos';
  return moves.length ? `${start} moves ${moves.join(' ')}` : start;
}

function goLine(o: GoOptions): string {
  let line = 'go';
  if (o.depth !== undefined) line += ` depth ${o.depth}`;
  if (o.movetime !== undefined) line += ` movetime ${o.movetime}`;
  if (o.nodes !== undefined) line += ` nodes ${o.nodes}`;
  if (o.infinite) line += ' infinite';
  if (o.ponder) line += ' ponder';
  if (o.searchmoves?.length) line += ` searchmoves ${o.searchmoves.join(' ')}`;
  return line;
}

const shared = {
  ready: 'isready',
  readyEnd: 'readyok',
  stop: 'stop',
  ponderHit: 'ponderhit',
  quit: 'quit',
  searchEnds: ['bestmove', 'nobestmove'],
  optionLine: (name: string, value: string | number | boolean) => `setoption name ${name} value ${value}`,
  positionLine,
  goLine,
};

export const UCI_ADAPTER: ProtocolAdapter = {
  ...shared,
  protocol: 'uci',
  greeting: 'uci',
  greetingEnd: 'uciok',
  newGame: 'ucinewgame',
  multiPv: true,
  optionStart: (line) => (line.startsWith('option name') ? 0 : -1),
};

export const UCCI_ADAPTER: ProtocolAdapter = {
  ...shared,
  protocol: 'ucci',
  greeting: 'ucci',
  greetingEnd: 'ucciok',
  newGame: null,
  multiPv: false,
  optionStart: (line) => line.indexOf('option name'),
};

export const adapterFor = (protocol: unknown): ProtocolAdapter => (protocol === 'ucci' ? UCCI_ADAPTER : UCI_ADAPTER);
