import { describe, expect, it } from 'vitest';
import { JIEQI_START_FEN } from '../../chess-shared';
import { Game } from '../game';
import { classifyNode } from './classify';
import { MOVE_TYPE } from './types';

const { check, checkmate, mateThreat, captureThreat, exchange, idle, reveal } = MOVE_TYPE;

function typeOf(fen: string, move: string): number {
  const game = new Game(fen);
  return classifyNode(game, game.play(move).moveNodeId);
}

// Red king on d0, black king on e9 unless a case says otherwise; ranks from 9 down to 0.
const board = (...ranks: string[]) => `${ranks.join('/')} w - - 0 1`;
const hasType = (_: string, fen: string, move: string, expected: number) => expect(typeOf(fen, move)).toBe(expected);

describe('xiangqi move types', () => {
  it.each([
    ['a check', board('4k4', '9', '9', '9', '9', '9', '9', '9', 'R8', '3K5'), 'a1e1', check],
    ['a checkmate', board('4k4', 'R8', '9', '9', '9', '9', '9', '9', '9', '3K4R'), 'i0i9', check | checkmate],
    ['a mate threat every reply leaves', board('4k4', 'R8', '9', '9', '9', '9', '9', '9', '7R1', '3K5'), 'h1i1', mateThreat],
    ['a mate threat a reply parries, still a forced mate by checks', board('4k4', 'R8', '1n7', '9', 'r8', '9', '9', '9', '7R1', '3K5'), 'h1i1', mateThreat],
    ['a quiet move', board('4k4', '9', '9', '9', '9', '9', '9', '9', 'R8', '3K5'), 'a1b1', idle],
    ['a capture', board('4k4', '9', '9', '9', 'n8', '9', '9', '9', 'R8', '3K5'), 'a1a5', exchange],
  ])('%s', hasType);
});

describe('xiangqi capture threats', () => {
  it.each([
    ['a rook on an unprotected knight', board('5k3', '9', '9', '9', '2n6', '9', '9', '9', 'R8', '3K5'), 'a1a5', captureThreat],
    ['a rook on a protected knight gains nothing', board('2r2k3', '9', '9', '9', '2n6', '9', '9', '9', 'R8', '3K5'), 'a1a5', idle],
    ['a knight on a protected rook gains', board('2r2k3', '9', '9', '9', '2r6', '9', '9', '9', '2N6', '3K5'), 'c1d3', captureThreat],
    ['a protected rook offering an even exchange', board('5k3', '9', '9', '9', '4r4', '9', '9', '9', 'R8', 'R2K5'), 'a1a5', idle],
    ['an unprotected rook on a rook that can take it', board('5k3', '9', '9', '9', '4r4', '9', '9', '9', 'R8', '3K5'), 'a1a5', captureThreat],
    ['a pawn on its own side of the river', board('5k3', '9', '9', '2p6', '9', '9', '9', '9', 'R8', '3K5'), 'a1a6', idle],
    ['a pawn across the river', board('5k3', '9', '9', '9', '9', '2p6', '9', '9', 'R8', '3K5'), 'a1a4', captureThreat],
    ['the king alone', board('5k3', '9', '9', '9', '9', '9', '9', '4n4', '3K5', '9'), 'd1e1', idle],
    ['a check next that wins a rook whatever the reply', board('4k4', '9', 'r8', '9', '9', '4N4', '9', '9', '9', '3K5'), 'e4d6', captureThreat],
  ])('%s', hasType);
});

describe('Jieqi move types', () => {
  const jieqi = (...ranks: string[]) => `${ranks.join('/')} w R2A2C2P5N2B2r2a2c2p5n2b2 - 0 1`;
  it.each([
    ['a reveal', JIEQI_START_FEN, 'b2e2C', reveal],
    ['a revealed piece moving', jieqi('4k4', '9', '9', '9', '9', '9', '9', '9', 'R8', '3K5'), 'a1b1', idle],
    ['a revealed advisor checking diagonally', jieqi('4k4', '9', '2A6', '9', '9', '9', '9', '9', '9', '3K5'), 'c7d8', idle | check],
    ['a revealed rook newly on a knight', jieqi('5k3', '9', '9', '9', '2n6', '9', '9', '9', 'R8', '3K5'), 'a1a5', idle | captureThreat],
    ['a knight another revealed piece already attacks', jieqi('5k3', '9', '9', '9', '2n6', '9', '9', '9', 'R1R6', '3K5'), 'a1a5', idle],
    ['a hidden rook uncovered on a knight', jieqi('5k3', '9', '9', '9', 'n8', '9', '9', '9', 'R8', 'X2K5'), 'a1b1', idle],
    ['a protected knight still chased', jieqi('2r2k3', '9', '9', '9', '2n6', '9', '9', '9', 'R8', '3K5'), 'a1a5', idle | captureThreat],
  ])('%s', hasType);
});
