#pragma once

// Exchanges judged without searching: the cheapest attacker of a square, the swap test of a
// capture sequence on one square, and the expected loss of a face-down piece to captures
// before its identity is known. All work on a private occupancy; the position never changes.

#include <cstdint>

#include "engine/eval/classical.h"
#include "engine/position/position.h"

namespace jq {
inline namespace JQ_TIER_NS {

// A king as a capturer is worth more than any exchange, so it always captures last.
inline constexpr int KING_CAPTURER_VALUE = 1048576;
inline constexpr int NO_ATTACKER_VALUE = 1073741824;

// Range of see_value.
inline constexpr int SEE_VALUE_MIN = -4000;
inline constexpr int SEE_VALUE_MAX = 4000;

// What the piece on a square is worth when it is captured: a face-down piece its side's
// average hidden value, an empty square nothing.
inline int victim_value(const Position& pos, int sq) {
    const int code = pos.board[sq];
    if (piece_type(code) == FACE_DOWN) return pos.hidden_value[piece_side(code)];
    return piece_value[piece_type(code)];
}

// What the piece on a square puts at stake when it captures.
inline int capturer_value(const Position& pos, int sq) {
    const int type = piece_type(pos.board[sq]);
    return type == KING ? KING_CAPTURER_VALUE : victim_value(pos, sq);
}

struct Attacker {
    int square;  // -1 when there is none
    int value;   // NO_ATTACKER_VALUE when there is none
};

// The least valuable piece of `side` standing in `occupancy` that attacks `sq` under that
// occupancy, a face-down piece valued at `facedown_value`. Ties go to the first found in the
// order pawns, advisors, elephants, knights, king, lines.
Attacker least_attacker(const Position& pos, Bitboard occupancy, int side, int sq,
                        int facedown_value);

// Does the exchange that `m` starts on its target square gain at least `threshold` for the
// side to move, each side free to stop recapturing?
bool see_ge(const Position& pos, Move m, int threshold);

// The largest threshold in SEE_VALUE_MIN..SEE_VALUE_MAX for which see_ge holds, or
// SEE_VALUE_MIN when it holds for none.
int see_value(const Position& pos, Move m);

}  // namespace JQ_TIER_NS
}  // namespace jq
