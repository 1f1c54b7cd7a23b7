import { describe, expect, it } from 'vitest';
import { JIEQI_START_FEN, readFen, squareIndex, XIANGQI_START_FEN } from '../packages/chess-shared';
import { pvPreview, shownPreview } from './pv-preview';

const start = (fen: string) => ({ fen, ...readFen(fen) });
const at = (board: string[], square: string) => board[squareIndex(square)];

describe('the position an analysis line leads to', () => {
  it.each([
    // line, shown moves, last move, [square, piece] expected on the preview board
    [XIANGQI_START_FEN, ['h2e2', 'h9g7', 'h0g2'], ['炮二平五', '马8进7', '马二进三'], 'h0g2', [['e2', 'C'], ['g7', 'n'], ['h2', '']]],
    // A wrong side's move, a move onto an own piece and a malformed move end the line there.
    [XIANGQI_START_FEN, ['h2e2', 'h2e2'], ['炮二平五'], 'h2e2', [['e2', 'C']]],
    [XIANGQI_START_FEN, ['h2e2', 'a9a7', 'zz'], ['炮二平五', '车1进2'], 'a9a7', [['a7', 'r']]],
    [XIANGQI_START_FEN, ['h2e2', 'h7h9'], ['炮二平五'], 'h2e2', [['h9', 'n']]],
    // A hidden piece keeps its cover unless the move names it.
    [JIEQI_START_FEN, ['h2e2', 'b7e7R'], ['暗二平五', '暗2平5车'], 'b7e7', [['e2', 'X'], ['e7', 'r']]],
  ])('%s %j', (fen, pv, notations, last, squares) => {
    const preview = pvPreview(readFen(fen), pv)!;
    expect(preview.notations).toEqual(notations);
    expect(preview.lastMove).toEqual({ from: squareIndex(last.slice(0, 2)), to: squareIndex(last.slice(2, 4)) });
    for (const [square, piece] of squares) expect(at(preview.board, square)).toBe(piece);
  });

  it('leaves the shown position untouched and gives nothing for a line with no playable move', () => {
    const shown = readFen(XIANGQI_START_FEN);
    const before = [...shown.board];
    pvPreview(shown, ['h2e2']);
    expect(shown.board).toEqual(before);
    expect(pvPreview(shown, ['h9g7'])).toBeNull();
    expect(pvPreview(shown, [])).toBeNull();
  });

  it.each([
    [XIANGQI_START_FEN, true, true],
    [XIANGQI_START_FEN, undefined, true],
    [XIANGQI_START_FEN, false, false],
    [JIEQI_START_FEN, true, false],
  ])('a line searched on %s with the setting %s is previewed on the shown start: %s', (fen, enabled, shown) => {
    expect(!!shownPreview({ fen, pv: ['h2e2'] }, enabled, start(XIANGQI_START_FEN))).toBe(shown);
    expect(shownPreview(null, enabled, start(XIANGQI_START_FEN))).toBeNull();
  });
});
