#pragma once

// The net's forward pass: one accumulator to an evaluation in engine units, integer-only and the
// same on every tier.

#include <cstdint>

#include "engine/eval/accumulator.h"

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr int kMaxForwardValue = 29507;

// The active net's evaluation of the accumulator's position for `side` (0 red, 1 black),
// -29507..29507. Stores the PSQT and the positional term through the pointers that are given.
// Needs a loaded net and an accumulator built for it.
int qnn_forward(const Accumulator& acc, int side, std::int32_t* psqt_out = nullptr,
                std::int32_t* positional_out = nullptr);

// The activations between the layers: squared (0..127, saturating from |y| = 8192) and clipped
// (y >> 6 within 0..127).
inline int squared_activation(std::int32_t y) {
    return y >= 8192 || y <= -8192 ? 127 : (y * y) >> 19;
}
inline int clipped_activation(std::int32_t y) {
    const int v = y >> 6;
    return v < 0 ? 0 : v > 127 ? 127 : v;
}

// The last step of the pass: v / 176 within -29507..29507, every v below -5193407 giving -29507.
inline int clamp_forward_value(std::int32_t v) {
    if (v < -5193407) return -kMaxForwardValue;
    return v / 176 < kMaxForwardValue ? v / 176 : kMaxForwardValue;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
