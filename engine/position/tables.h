#pragma once

#include <cstdint>

#include "engine/position/bitboard.h"
#include "engine/position/board.h"

namespace jq {
inline namespace JQ_TIER_NS {

// Geometry of the board, built once per process: the byte tables by init_attack_tables, the
// bitboard tables and the square-pair tables by init_bitboard_tables. Lists keep the order in
// which move generation emits moves.

extern std::uint8_t ray_squares[90][4][9];
extern std::uint8_t ray_length[90][4];
extern std::uint8_t knight_to[90][8];
extern std::uint8_t knight_leg[90][8];
extern std::uint8_t knight_count[90];
extern std::uint8_t knight_from[90][8];
extern std::uint8_t knight_from_leg[90][8];
extern std::uint8_t knight_from_count[90];
extern std::uint8_t elephant_to[90][4];
extern std::uint8_t elephant_eye[90][4];
extern std::uint8_t elephant_count[90];
extern std::uint8_t advisor_to[90][4];
extern std::uint8_t advisor_count[90];
extern std::uint8_t king_to[90][4];
extern std::uint8_t king_count[90];
// The type a face-down piece of a side moves as on a square; 0 off the start points.
extern std::uint8_t start_identity[2][90];
// Direction from the first square to the second, -1 when they share no line or are equal.
extern std::int8_t line_direction[90][90];

extern Bitboard pawn_targets_bb[2][90];
extern Bitboard pawn_attackers_bb[2][90];
extern Bitboard knight_targets_bb[90];
extern Bitboard knight_attackers_bb[90];
extern Bitboard elephant_bb[90];
extern Bitboard advisor_bb[90];
extern Bitboard king_bb[90];
extern Bitboard ray_bb[90][4];
extern Bitboard rank_bb[10];
extern Bitboard file_bb[9];
extern Bitboard own_half_bb[2];
extern Bitboard palace_bb[2];
// Leg of a knight on the first square attacking the second; 255 when not a knight move apart.
extern std::uint8_t knight_leg_of[90][90];
// Midpoint of two squares an elephant move apart; 255 otherwise.
extern std::uint8_t elephant_eye_of[90][90];
// Relation of a square (first index) to a king square: KING_ZONE_LINE | _DIAGONAL | _NEAR.
extern std::uint8_t king_zone_flags[90][90];
inline constexpr std::uint8_t KING_ZONE_LINE = 1;      // same file or rank, or the king square
inline constexpr std::uint8_t KING_ZONE_DIAGONAL = 2;  // diagonal neighbour
inline constexpr std::uint8_t KING_ZONE_NEAR = 4;      // at most two files and two ranks away

// The type_bb entry of a piece code on a square: its start identity while face down.
inline int entered_type(int code, int sq) {
    return piece_type(code) == FACE_DOWN ? start_identity[piece_side(code)][sq] : piece_type(code);
}

// Plain flags, not atomics: the first set-up happens before any other thread exists.
extern bool attack_tables_ready;
extern bool bitboard_tables_ready;

// Builds the byte tables and the Zobrist keys; runs at most once.
void init_attack_tables();
// Builds the bitboard and square-pair tables (and the byte tables first); runs at most once.
void init_bitboard_tables();

// First and second occupied square from `sq` in each direction 0-3, -1 when there is none.
void ray_blockers(int sq, Bitboard occupancy, int first[4], int second[4]);

}  // namespace JQ_TIER_NS
}  // namespace jq
