#pragma once

// The engine's scale of net evaluations: the forward pass times QnnScale thousandths.

#include <cstdint>

#include "engine/eval/accumulator.h"

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr int kMaxStaticEval = 19999;

// Thousandths applied to every net evaluation; set by the QnnScale option, any 32-bit value.
inline std::int32_t QnnScale = 1000;

// `value` times QnnScale / 1000, rounded half away from zero, within -19999..19999.
int scale_net_value(int value);

// The scaled net evaluation of the accumulator's position for `side`.
int qnn_evaluate_scaled(const Accumulator& acc, int side);

}  // namespace JQ_TIER_NS
}  // namespace jq
