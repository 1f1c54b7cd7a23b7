#include "engine/search/estimate.h"

#include <cmath>

#include "engine/search/evaluate.h"
#include "engine/search/history.h"
#include "engine/search/params.h"

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

// The static value of entry j's reveal for the mover, by the child's corrected evaluation.
// Returns false, the move unmade, when the reveal gives check and `refuse_check` is set.
bool static_value(ChanceContext& c, int j, bool counted, bool refuse_check, int& e) {
    SearchThread& t = c.t;
    UndoInfo undo;
    const Move m = c.move_of(j);
    make_child(t, m, c.ply, undo, counted);
    if (refuse_check && in_check(t.pos)) {
        t.pos.undo_move(m, undo);
        return false;
    }
    e = evaluate(t, c.ply + 1);
    if (CorrHist != 0 && e != SCORE_NONE) e = corrected_eval(t, e);
    t.pos.undo_move(m, undo);
    return true;
}

// Fails low on the static values when even a margin above them cannot reach alpha; SCORE_NONE
// when the shortcut does not decide or is abandoned.
int futility_shortcut(ChanceContext& c) {
    double a = 0;
    int v0 = 0;
    for (int j = 0; j < c.list.n; ++j) {
        int e = 0;
        if (!static_value(c, j, true, true, e)) return SCORE_NONE;
        if (j == 0 && e < -SCORE_EVAL_LIMIT) return SCORE_NONE;
        if (j == 0) {
            v0 = -e;
        } else {
            a = std::fma(c.p[j], c.W(-e), a);
        }
    }
    if (c.W(c.alpha) >= std::fma(c.p[0], c.W(v0 + RfpMargin * c.depth), a)) {
        const int v = prob_to_score(c.t, c.clamp_p(std::fma(c.p[0], c.W(v0), a)));
        return std::min(kChanceScoreLimit, std::max(-kChanceScoreLimit, std::min(c.alpha, v)));
    }
    return SCORE_NONE;
}

}  // namespace

int mixed_estimate(ChanceContext& c) {
    if (c.beta < -kExpandLimit) return SCORE_NONE;
    if (ChanceMixPv != 0 && !c.wide()) return SCORE_NONE;
    const CounterHold hold(c.t.chance_layers_used);
    int reduction = ChanceMix;
    if (ChanceMixPvR != 0 && c.wide() && (ChanceMixPvPly == 0 || c.ply < ChanceMixPvPly))
        reduction = ChanceMixPvR;
    const int probe_depth = c.depth - reduction - (ChanceMixDiv != 0 ? c.depth / ChanceMixDiv : 0);
    const int rho = probe_depth > 0 || ChanceMixRho0 < 0 ? ChanceMixRho : ChanceMixRho0;
    const int stored_eval = c.t.static_eval_stack[c.ply];
    if (ChanceFut != 0 && !c.pv_node && c.beta - c.alpha == 1 && probe_depth <= 0 &&
        c.depth <= RfpDepth && rho == 0 && ChanceMixTop == 1 && stored_eval != SCORE_NONE &&
        c.alpha >= stored_eval + c.depth * ChanceFutPre) {
        const int v = futility_shortcut(c);
        if (v != SCORE_NONE) return v;
    }
    return clamp_chance(chance_estimate(c, std::max(probe_depth, 0), ChanceMixProbe != 0, false, 0,
                                        false, rho, ChanceMixTop, true));
}

int chance_estimate(ChanceContext& c, int probe_depth, bool use_probe_search, bool static_probes,
                    int r, bool choose_by_probes, int rho, int top, bool mixed) {
    SearchThread& t = c.t;
    const int n = c.list.n;
    const double L = c.low(), H = c.high(), Wa = c.W(c.alpha), Wb = c.W(c.beta);
    double P[IDENTITY_COUNT] = {};
    const bool skip_r =
        ChanceMixSkip != 0 && rho == 0 && use_probe_search && top <= 1 && !choose_by_probes;
    for (int j = 0; j < n; ++j) {
        if (skip_r && j == r) continue;
        int v;
        if (static_probes) {
            int e = 0;
            static_value(c, j, false, false, e);
            v = e == SCORE_NONE ? -kChanceScoreLimit : clamp_chance(-e);
        } else {
            int d = probe_depth;
            if (mixed && ChanceMixLow != 0 && j >= top && j != r &&
                c.list.count[j] * 100 < ChanceMixLow * c.list.total)
                d = std::max(0, probe_depth - ChanceMixLowR);
            v = d > 0 && use_probe_search ? probe_search(t, c.move_of(j), d, c.ply)
                                          : c.child(j, -SCORE_INFINITE, SCORE_INFINITE, d);
            if (stopped(t)) return 0;
        }
        P[j] = c.W(v);
    }

    if (choose_by_probes) {
        double mean = 0;
        for (int j = 0; j < n; ++j) mean = std::fma(c.p[j], P[j], mean);
        r = 0;
        for (int j = 1; j < n; ++j) {
            if (std::abs(P[j] - mean) < std::abs(P[r] - mean)) r = j;
        }
    }

    double searched = 0;
    if (top > 1) {
        for (int j = std::min(top, n) - 1; j >= 0; --j) {
            if (j == r) continue;
            double u = 0;
            for (int k = 0; k < n; ++k) {
                if (k != j) u = std::fma(c.p[k], P[k], u);
            }
            const double a = (Wa - u) / c.p[j], b = (Wb - u) / c.p[j];
            if (a >= H || b <= L) continue;
            const ChildWindow w = window_between(c, a, b);
            const int v = c.child(j, w.lo, w.hi, c.depth);
            if (stopped(t)) return 0;
            P[j] = c.clamp_p(c.W(v));
            searched += c.p[j];
        }
    }

    const double x = P[r];
    double spread = 0;
    for (int j = 0; j < n; ++j) spread = std::fma(c.p[j], P[j] - x, spread);
    const double y = rho >= 100 ? 1.0 : ((1.0 - c.p[r] - searched) * rho) / 100 + c.p[r];
    const double k = std::fma(1.0 - y, x, spread);
    const auto est = [&](int s) { return mix_to_score(t, y, k, s); };

    const double a = (Wa - k) / y, b = (Wb - k) / y;
    if (a >= H) return c.alpha;
    if (b <= L) return c.beta;
    ChildWindow w = window_between(c, a, b);

    if (ChanceNW != 0 && !c.pv_node && c.beta - c.alpha == 1) {
        int upper = kChanceScoreLimit;
        if (w.hi <= kExpandLimit) {
            upper = w.hi;
            while (est(upper) < c.beta) {
                if (upper > kChanceScoreLimit - 9) {
                    upper = kChanceScoreLimit;
                    break;
                }
                upper = std::min(upper + 8, kChanceScoreLimit);
            }
        }
        int lower = -kChanceScoreLimit;
        if (w.lo >= -kExpandLimit) {
            lower = w.lo;
            while (est(lower) >= c.beta) {
                if (lower < -(kChanceScoreLimit - 9)) {
                    lower = -kChanceScoreLimit;
                    break;
                }
                lower = std::max(lower - 8, -kChanceScoreLimit);
            }
        }
        if (est(upper) < c.beta) return c.alpha;
        if (est(lower) >= c.beta) return c.beta;
        while (upper - lower > 1) {
            const int mid = lower + (upper - lower) / 2;
            if (est(mid) >= c.beta) {
                upper = mid;
            } else {
                lower = mid;
            }
        }
        w = {upper - 1, upper};
    }

    const int v = c.child(r, w.lo, w.hi, c.depth);
    if (stopped(t)) return 0;
    const int result = est(v);
    if (w.lo < v && v < w.hi) return result;
    return v >= w.hi ? std::max(result, c.beta) : std::min(c.alpha, result);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
