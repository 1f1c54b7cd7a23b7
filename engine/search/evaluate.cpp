#include "engine/search/evaluate.h"

#include "engine/eval/classical.h"
#include "engine/eval/scale.h"

namespace jq {
inline namespace JQ_TIER_NS {

int evaluate(SearchThread& thread, int ply) {
    const Position& pos = thread.pos;
    if (!thread.net_ready) return classical_score(pos);
    ensure_accumulator(thread.eval, pos, ply);
    return qnn_evaluate_scaled(thread.eval.accumulators[ply], pos.side_to_move);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
