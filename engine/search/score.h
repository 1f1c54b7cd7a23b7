#pragma once

// The search's score scale, from the side to move.

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr int SCORE_MATE = 32000;        // a side mated at ply p scores p - 32000
inline constexpr int SCORE_INFINITE = 32001;    // the infinite bound
inline constexpr int SCORE_NONE = 32002;        // no value
inline constexpr int SCORE_MATE_BOUND = 31880;  // at or beyond +-31880: a mate score
inline constexpr int SCORE_RULE_WIN = 20000;    // a win by the repetition or chase rules
inline constexpr int SCORE_EVAL_LIMIT = 19999;  // the limit of static evaluations

}  // namespace JQ_TIER_NS
}  // namespace jq
