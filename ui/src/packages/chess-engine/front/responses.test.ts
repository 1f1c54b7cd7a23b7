import { describe, expect, it } from 'vitest';
import { UCCI_ADAPTER, UCI_ADAPTER } from './protocol';
import { parseBestMove, parseId, parseInfo, parseOption, parseResponse } from './responses';

describe('engine lines', () => {
  it.each([
    ['uciok', 'uciok'],
    ['ucciok', 'ucciok'],
    ['readyok', 'readyok'],
    ['debug on', 'debug'],
    ['info depth 3', 'info'],
    ['id name X', 'id'],
    ['option name Hash type spin', 'option'],
    ['bestmove h2e2', 'bestmove'],
    ['nobestmove', 'bestmove'],
    ['info string bestmove soon', 'info'],
    ['copyright 2026', 'unknown'],
  ])('%s is a line of kind %s', (line, type) => {
    expect(parseResponse(line, UCI_ADAPTER).type).toBe(type);
  });

  it.each([
    ['info depth 5 score cp 34 pv h2e2 h9g7', { depth: 5, score: { cp: 34 }, pv: 'h2e2 h9g7' }],
    ['info score 27 nodes 100', { score: { cp: 27 }, nodes: 100 }],
    ['info score mate -3 depth 9', { score: { mate: -3 }, depth: 9 }],
    ['info multipv 2 depth 4 score cp -5 lowerbound pv a0a1', { multipv: 2, depth: 4, score: { cp: -5 }, lowerbound: '', pv: 'a0a1' }],
    ['info wdl 300 400 300 hashfull 12', { wdl: [300, 400, 300], hashfull: 12 }],
    ['info wdl 1 x 3', { wdl: '', '1': '', x: '', '3': '' }],
    ['info currmove h2e2 currmovenumber 3 nps 12000 tbhits 0 cpuload 990', { currmove: 'h2e2', currmovenumber: 3, nps: 12000, tbhits: 0, cpuload: 990 }],
    ['info string hello world pv x', { string: 'hello world pv x' }],
    ['info depth abc seldepth 7 time 15', { depth: 'abc', seldepth: 7, time: 15 }],
  ])('reads %s', (line, record) => {
    expect(parseInfo(line)).toEqual(record);
  });

  it.each([
    ['bestmove h2e2 ponder h9g7', { move: 'h2e2', ponder: 'h9g7', score: null }],
    ['bestmove h2e2', { move: 'h2e2', ponder: null, score: null }],
    ['bestmove h2e2 ponder h9g7 score 35', { move: 'h2e2', ponder: 'h9g7', score: '35' }],
    ['bestmove nobestmove', { move: null, ponder: null, score: null }],
    ['nobestmove', { move: null, ponder: null, score: null }],
  ])('reads %s', (line, best) => {
    expect(parseBestMove(line)).toEqual(best);
  });

  it.each([
    ['id name Dravonix version 2.1', { name: 'Dravonix', version: '2.1' }],
    ['id name Dravonix 1.4.2 avx2', { name: 'Dravonix', version: '1.4.2 avx2' }],
    ['id name Foo 2026-10-30', { name: 'Foo', version: '2026-10-30' }],
    ['id name Tolvane引擎', { name: 'Tolvane引擎', version: '' }],
    ['id author A. Writer', { author: 'A. Writer' }],
  ])('reads %s', (line, identity) => {
    expect(parseId(line)).toEqual(identity);
  });

  it.each([
    ['option name Hash type spin default 16 min 1 max 1024', UCI_ADAPTER, { name: 'Hash', type: 'spin', default: '16', min: 1, max: 1024, options: [] }],
    ['option name Play Style type combo default Very Solid var Very var Risky', UCI_ADAPTER,
      { name: 'Play Style', type: 'combo', default: 'Very Solid', options: ['Very', 'Risky'] }],
    ['option name Clear Hash type button', UCI_ADAPTER, { name: 'Clear Hash', type: 'button', default: '', options: [] }],
    ['  option name Hash type spin default 8', UCI_ADAPTER, null],
    ['  option name Hash type spin default 8', UCCI_ADAPTER, { name: 'Hash', type: 'spin', default: '8', options: [] }],
    ['option name Hash', UCCI_ADAPTER, null],
  ])('reads %s', (line, adapter, option) => {
    expect(parseOption(line, adapter)).toEqual(option);
  });
});

describe('protocol lines', () => {
  it.each([
    [{}, 'go'],
    [{ depth: 8, movetime: 500, nodes: 9, infinite: true, ponder: true, searchmoves: ['a0a1', 'h2e2'] },
      'go depth 8 movetime 500 nodes 9 infinite ponder searchmoves a0a1 h2e2'],
    [{ searchmoves: [] }, 'go'],
  ])('go with %j', (options, line) => {
    expect(UCI_ADAPTER.goLine(options)).toBe(line);
  });

  it.each([
    [undefined, [], 'position startpos'],
    ['F w', [], 'position fen F w'],
    ['F w', ['h2e2', 'h9g7'], 'position fen F w moves h2e2 h9g7'],
    [null, ['h2e2'], 'position startpos moves h2e2'],
  ])('position %s %j', (fen, moves, line) => {
    expect(UCCI_ADAPTER.positionLine(fen, moves)).toBe(line);
  });
});
