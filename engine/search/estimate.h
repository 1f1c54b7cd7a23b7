#pragma once

// What a chance node over several identities shares with its estimates: the node's data, the
// window a probability bound gives a child, and the counter held while identities expand.

#include <algorithm>

#include "engine/search/arith.h"
#include "engine/search/chance.h"
#include "engine/search/search.h"

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr int kChanceScoreLimit = 10000;  // chance values stay within +-10000
inline constexpr int kExpandLimit = 9999;        // windows beyond it do not expand

// One chance node whose mover may reveal any of `list`'s identities.
struct ChanceContext {
    SearchThread& t;
    Move move;
    int alpha, beta, depth, ply;
    bool pv_node, cut_node;
    int q;
    const IdentityList& list;
    double p[IDENTITY_COUNT];  // count / total

    Move move_of(int i) const { return with_identity(move, list.type[i]); }
    // The child of entry i searched with (lo, hi) at depth `d`.
    int child(int i, int lo, int hi, int d) const {
        return child_search(t, move_of(i), lo, hi, d, ply, pv_node, cut_node, q);
    }
    bool wide() const { return pv_node && beta - alpha > 1; }
    double low() const { return t.wp_low; }
    double high() const { return t.wp_high; }
    double clamp_p(double x) const { return std::min(t.wp_high, std::max(t.wp_low, x)); }
    double W(int s) const { return win_prob_lookup(t, s); }
};

// Raises a path counter for the life of the object; every way out lowers it again.
class CounterHold {
  public:
    explicit CounterHold(std::int32_t& counter) : counter_(counter) { ++counter_; }
    ~CounterHold() { --counter_; }
    CounterHold(const CounterHold&) = delete;
    CounterHold& operator=(const CounterHold&) = delete;

  private:
    std::int32_t& counter_;
};

inline int clamp_chance(int v) {
    return std::clamp(v, -kChanceScoreLimit, kChanceScoreLimit);
}

struct ChildWindow {
    int lo, hi;
};

// The child window whose value must leave it for the expectation to cross alpha (below a) or
// beta (above b), for L < b and a < H.
ChildWindow window_between(const ChanceContext& c, double a, double b);

// The mixed estimate, or SCORE_NONE when it declines.
int mixed_estimate(ChanceContext& c);

// The expectation from probes of every entry, the top entries searched exactly and the
// representative `r` searched at full depth.
int chance_estimate(ChanceContext& c, int probe_depth, bool use_probe_search, bool static_probes,
                    int r, bool choose_by_probes, int rho, int top, bool mixed);

}  // namespace JQ_TIER_NS
}  // namespace jq
