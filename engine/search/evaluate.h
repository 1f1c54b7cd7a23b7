#pragma once

// The static evaluation at a node of the search.

#include "engine/search/searcher.h"

namespace jq {
inline namespace JQ_TIER_NS {

// The evaluation of the thread's position, standing at `ply`, for its side to move: the net's
// scaled value (-19999..19999) after bringing accumulators[ply] up to date, or without a net
// ready the classical score.
int evaluate(SearchThread& thread, int ply);

}  // namespace JQ_TIER_NS
}  // namespace jq
