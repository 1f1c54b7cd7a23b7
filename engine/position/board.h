#pragma once

#include <cstdint>

namespace jq {
inline namespace JQ_TIER_NS {

// Squares 0..89: square = rank * 9 + file. Rank 0 is red's back rank, rank 9 black's.
inline constexpr int SQUARE_COUNT = 90;
inline constexpr int FILE_COUNT = 9;
inline constexpr int RANK_COUNT = 10;

constexpr int square_of(int file, int rank) {
    return rank * 9 + file;
}
constexpr int file_of(int sq) {
    return sq % 9;
}
constexpr int rank_of(int sq) {
    return sq / 9;
}

// Sides; red moves towards higher ranks.
inline constexpr int RED = 0;
inline constexpr int BLACK = 1;

// Piece types. Types ROOK..PAWN are the identities a face-down piece can turn out to have;
// pools and per-identity keys are indexed by identity index = type - 2.
enum PieceType : int {
    NO_PIECE_TYPE = 0,
    KING = 1,
    ROOK = 2,
    KNIGHT = 3,
    ELEPHANT = 4,
    ADVISOR = 5,
    CANNON = 6,
    PAWN = 7,
    FACE_DOWN = 8,
};
inline constexpr int IDENTITY_COUNT = 6;
inline constexpr char PIECE_LETTERS[] = ".KRNBACPX";  // indexed by type

// Piece code: side * 16 + type; 0 is an empty square.
constexpr std::uint8_t make_piece(int side, int type) {
    return static_cast<std::uint8_t>(side * 16 + type);
}
constexpr int piece_type(int code) {
    return code & 15;
}
constexpr int piece_side(int code) {
    return code >> 4;
}
// Kings, rooks and cannons are the pieces that attack along lines.
constexpr bool is_line_mover(int type) {
    return type == KING || type == ROOK || type == CANNON;
}

// Line directions: 0 up the ranks, 1 down the ranks, 2 up the files, 3 down the files.
inline constexpr int DIRECTION_COUNT = 4;

// Move: bits 0-6 from, bits 7-13 to, bits 14-17 the identity a face-down mover is revealed as.
using Move = std::uint32_t;
inline constexpr Move MOVE_NONE = 0;
inline constexpr std::uint32_t NULL_MOVE_CODE = 0x3FFF;  // in move_history only
// Legal positions reach 259 moves; every move buffer holds this many.
inline constexpr int MAX_MOVES = 320;

constexpr int move_from(Move m) {
    return m & 127;
}
constexpr int move_to(Move m) {
    return (m >> 7) & 127;
}
constexpr int move_identity(Move m) {
    return (m >> 14) & 15;
}
constexpr Move make_move(int from, int to) {
    return static_cast<Move>(from | to << 7);
}
constexpr Move with_identity(Move m, int identity) {
    return (m & 0x3FFF) | static_cast<Move>(identity) << 14;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
