#pragma once

// The hand-made evaluation used while no net is loaded, and the plain material count.

#include <cstdint>

#include "engine/position/position.h"

namespace jq {
inline namespace JQ_TIER_NS {

// Material by piece type (none, king .. pawn, face-down); a face-down piece is worth its side's
// hidden_value instead of the 0 here.
inline constexpr int piece_value[9] = {0, 0, 900, 400, 230, 230, 450, 100, 0};

// The sum of the piece terms of `side`'s pieces: material with mobility for rooks and cannons,
// centralisation for knights and advanced pawns.
std::int32_t classical_eval_side(const Position& pos, int side);

// Material of the side to move minus the other side's.
std::int32_t material_balance(const Position& pos);

// The classical score for the side to move: its side's terms minus the other's, plus 20.
inline std::int32_t classical_score(const Position& pos) {
    const int us = pos.side_to_move;
    return classical_eval_side(pos, us) - classical_eval_side(pos, us ^ 1) + 20;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
