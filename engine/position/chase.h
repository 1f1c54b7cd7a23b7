#pragma once

#include <cstdint>

#include "engine/position/bitboard.h"

namespace jq {
inline namespace JQ_TIER_NS {

// A board for chase analysis: 90 piece codes in which every face-down piece stands as a
// face-up piece of its start identity, then six zero bytes (so the whole can key a cache).
struct ChaseBoard {
    std::uint8_t squares[96];
};

// The chase board of 90 position board bytes.
ChaseBoard make_chase_board(const std::uint8_t board[90]);

// Each side's occupied squares in square order (at most 16, as in every position) and its king
// square (-1 when it has none).
struct ChasePieces {
    std::uint8_t squares[2][16];
    int count[2];
    int king[2];
};
ChasePieces list_chase_pieces(const std::uint8_t board[90]);

// Pins against the king of `side` on a chase board: `pinned` holds the single blockers between
// an enemy line piece, knight or elephant and that king (and both screens of an enemy cannon),
// `pinners` the enemy pieces whose blocker, or one of whose two screens, belongs to `side`.
void pin_analysis(const std::uint8_t board[90], int side, const ChasePieces& pieces,
                  Bitboard& pinned, Bitboard& pinners);

// The squares of the other side's pieces that `side` chases on a chase board: attacked by a
// piece other than king or pawn, capturable legally, and either worth more than the chaser or
// unprotected and not defended by a mutual attack. Kings are never chased, nor pawns still on
// their own side of the river; a pinned piece chases only its pinner.
Bitboard chase_targets(const std::uint8_t board[90], int side);

// chase_targets through the calling thread's 512-slot cache, keyed by the whole board and side.
Bitboard chase_targets_cached(const ChaseBoard& board, int side);
// The cache slot of a board and side: a multiply-xorshift hash of the 96 bytes, modulo 512.
unsigned chase_cache_slot(const ChaseBoard& board, int side);

}  // namespace JQ_TIER_NS
}  // namespace jq
