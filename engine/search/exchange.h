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

// Threat verdicts on a face-down piece of the side to move.
inline constexpr int THREAT_NONE = 0;  // not attacked, or no identity left to lose
inline constexpr int THREAT_MILD = 1;  // attacked, but the captures cost the opponent enough
inline constexpr int THREAT_SEVERE = 2;

// How much the side to move's face-down piece on `sq` stands to lose to the opponent's captures,
// averaged over the identities its pool can still reveal, into `expected_loss`; returns the
// verdict, weighed by ThreatRevMode with ThreatRevSee or ThreatRevProb. `facedown_values`, when
// given, replaces the position's two face-down averages.
int face_down_threat(const Position& pos, int sq, const int* facedown_values, int& expected_loss);

// The threat verdicts of one search node, per square. Fifteen squares are kept; each further
// square is computed into the sixteenth slot, which the next one overwrites.
struct ThreatCache {
    static constexpr int kSlots = 16;
    static constexpr int kLossCap = 30000;

    explicit ThreatCache(const Position& position) : pos(position) {}

    // The slot holding `sq`'s verdict and loss, computed on first sight.
    int lookup(int sq);

    int count = 0;
    std::int8_t squares[kSlots];
    std::uint8_t verdicts[kSlots];
    std::int16_t losses[kSlots];
    int facedown_values[2] = {-1, -1};  // filled on first use
    const Position& pos;
};

}  // namespace JQ_TIER_NS
}  // namespace jq
