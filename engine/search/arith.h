#pragma once

// The search's arithmetic: scores and win probabilities, the late-move-reduction table, node
// counting and the limit check. Every result is the same bit for bit on every tier: log and exp
// are computed here, each multiply-add one fused operation.

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/search/searcher.h"

namespace jq {
inline namespace JQ_TIER_NS {

// Natural logarithm and e^x, within one unit in the last place and identical on every tier.
double det_log(double x);
double det_exp(double x);

inline constexpr int kWinProbRange = 10000;  // scores beyond +-10000 share the end values

// W(s) = 1 / (e^(-s/K) + 1) with the thread's K.
double win_probability(const SearchThread& thread, int s);

// W(s) of s clamped to -10000..10000, from the thread's table once it is filled.
inline double win_prob_lookup(const SearchThread& thread, int s) {
    s = std::clamp(s, -kWinProbRange, kWinProbRange);
    if (thread.wp_table.empty()) return win_probability(thread, s);
    return thread.wp_table[s + kWinProbRange];
}

// K * ln(p / (1 - p)) rounded half away from zero, down, or up. A p of 1 counts as the
// largest double below 1, so a sure win keeps its sign.
int prob_to_score(const SearchThread& thread, double p);
int prob_to_score_floor(const SearchThread& thread, double p);
int prob_to_score_ceil(const SearchThread& thread, double p);

// The score of the probability c * W(s) + a (one rounding), within wp_low..wp_high and then
// within -10000..10000.
int mix_to_score(const SearchThread& thread, double c, double a, int s);

// A thread's start of a search: nodes 0, K from ChanceK, the table rebuilt when K changed,
// wp_low and wp_high.
void prepare_win_probability(SearchThread& thread);

// Reductions by [depth][move number], each index capped at 63 by the reader; process-wide.
extern std::int32_t lmr_table[64][64];

// Fills lmr_table from LmrBase and LmrDiv. Writes only entries that change, so a searcher
// built while another searches leaves that search's reads undisturbed.
void init_lmr_table();

inline void count_node(SearchThread& thread) {
    thread.nodes.store(thread.nodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Monotonic clock reading in nanoseconds.
std::int64_t monotonic_ns();

// The nodes of every thread of the searcher; the others' counters are read while they run.
std::uint64_t total_nodes(const SearcherState& state);

// Milliseconds of the search so far: virtual (nodes / NodesTime) when NodesTime is set, else
// the clock's since the start less ponder_elapsed_ms, at least 0.
std::int64_t elapsed_ms(const SearcherState& state);

// The time and node limits, polled by thread 0 on every 1024th call; raises stop.
void poll_limits(SearcherState& state);

inline void check_limits(SearchThread& thread) {
    if (thread.index != 0) return;
    if (++thread.time_check_counter % 1024 != 0) return;
    poll_limits(*thread.owner);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
