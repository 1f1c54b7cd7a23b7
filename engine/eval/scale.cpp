#include "engine/eval/scale.h"

#include <algorithm>

#include "engine/eval/forward.h"

namespace jq {
inline namespace JQ_TIER_NS {

int scale_net_value(int value) {
    const std::int64_t a = std::int64_t{value} * QnnScale;
    const std::int64_t rounded = a >= 0 ? (a + 500) / 1000 : -((500 - a) / 1000);
    return int(std::clamp<std::int64_t>(rounded, -kMaxStaticEval, kMaxStaticEval));
}

int qnn_evaluate_scaled(const Accumulator& acc, int side) {
    return scale_net_value(qnn_forward(acc, side));
}

}  // namespace JQ_TIER_NS
}  // namespace jq
