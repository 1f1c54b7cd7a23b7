#include "engine/search/chance.h"

#include <cmath>
#include <cstdlib>

#include "engine/eval/classical.h"
#include "engine/position/tables.h"
#include "engine/search/estimate.h"
#include "engine/search/history.h"
#include "engine/search/params.h"

namespace jq {
inline namespace JQ_TIER_NS {

IdentityList identity_list(const Position& pos, int side) {
    IdentityList list;
    for (int identity = 0; identity < IDENTITY_COUNT; ++identity) {
        const int c = pos.pool[side][identity];
        if (c == 0) continue;
        // Insertion that passes an entry only when its count is strictly smaller.
        int i = list.n++;
        for (; i > 0 && list.count[i - 1] < c; --i) {
            list.type[i] = list.type[i - 1];
            list.count[i] = list.count[i - 1];
        }
        list.type[i] = identity + ROOK;
        list.count[i] = c;
        list.total += c;
    }
    if (list.n > 1 && RepMode != 1) {
        const int average = pos.hidden_value[side];
        int nearest = std::abs(piece_value[list.type[0]] - average);
        for (int i = 1; i < list.n; ++i) {
            const int distance = std::abs(piece_value[list.type[i]] - average);
            if (distance < nearest) nearest = distance, list.representative = i;
        }
    }
    return list;
}

ChildWindow window_between(const ChanceContext& c, double a, double b) {
    ChildWindow w;
    if (a <= c.low()) {
        w.lo = -SCORE_INFINITE;
        w.hi = b >= c.high()
                   ? SCORE_INFINITE
                   : std::max(std::min(prob_to_score_ceil(c.t, b), kChanceScoreLimit), w.lo + 1);
    } else {
        w.lo = std::max(prob_to_score_floor(c.t, a), -kChanceScoreLimit);
        w.hi = b >= c.high() ? SCORE_INFINITE
                             : std::min(prob_to_score_ceil(c.t, b), kChanceScoreLimit);
        if (w.hi <= w.lo) w.hi = w.lo + 1;
    }
    return w;
}

namespace {

// The entries of a full expectation: a copy of the list, or its reveal-check groups.
struct Expansion {
    IdentityList list;
    int depth[IDENTITY_COUNT];
    std::int32_t* counter;
};

int fail_high(const ChanceContext& c, double x) {
    return std::min(kChanceScoreLimit, std::max(std::max(c.beta, -kChanceScoreLimit),
                                                prob_to_score(c.t, c.clamp_p(x))));
}
int fail_low(const ChanceContext& c, double x) {
    return std::min(
        kChanceScoreLimit,
        std::max(-kChanceScoreLimit, std::min(c.alpha, prob_to_score(c.t, c.clamp_p(x)))));
}
int exact(const ChanceContext& c, double x) {
    return clamp_chance(prob_to_score(c.t, c.clamp_p(x)));
}

// The mass not yet searched after entry i: exactly 0 after the last.
double remaining(double rem, const ChanceContext& c, int i) {
    return i == c.list.n - 1 ? 0.0 : rem - c.p[i];
}

int standard_loop(const ChanceContext& c, const Expansion& x, int ca, int cb) {
    const double L = c.low(), H = c.high(), Wa = c.W(c.alpha), Wb = c.W(c.beta);
    double lo = 0, hi = 0, e = 0, rem = 1;
    for (int i = 0; i < c.list.n; ++i) {
        const double p = c.p[i];
        const int v = c.child(i, ca, cb, x.depth[i]);
        if (stopped(c.t)) return 0;
        rem = remaining(rem, c, i);
        const double wv = c.W(v) * p;
        lo += v > ca ? wv : L * p;
        hi += v < cb ? wv : p * H;
        const double lower = std::fma(L, rem, lo);
        if (Wb <= lower) return fail_high(c, lower);
        const double upper = std::fma(H, rem, hi);
        if (Wa >= upper) return fail_low(c, upper);
        e += wv;
    }
    return exact(c, e);
}

int tail_fix_loop(const ChanceContext& c, const Expansion& x, int ca, int cb) {
    const double L = c.low(), H = c.high(), Wa = c.W(c.alpha), Wb = c.W(c.beta);
    double e = 0, hi = 0, lo = 0, rem = 1;
    for (int i = 0; i < c.list.n; ++i) {
        const double p = c.p[i];
        const int v = c.child(i, ca, cb, x.depth[i]);
        if (stopped(c.t)) return 0;
        rem = remaining(rem, c, i);
        const double wv = c.W(v);
        const bool decisive = std::abs(v) > kExpandLimit;
        double e2 = std::fma(p, wv, e), hi2 = hi + wv * p;
        if (ca < v && v < cb) {
            e2 = e + wv * p;
            lo += wv * p;
        }
        if (v >= cb && decisive) {
            hi2 = hi + p * H;
            lo = std::fma(p, wv, lo);
        }
        if (v <= ca && decisive) lo += L * p;
        if ((v <= ca || v >= cb) && !decisive) {
            const int g =
                probe_search(c.t, c.move_of(i), std::max(0, x.depth[i] - ChanceTailR), c.ply);
            if (stopped(c.t)) return 0;
            if (v >= cb) {
                const double wg = c.W(std::max(v, g));
                e2 = e + wg * p;
                lo += wg * p;
                hi2 = hi + p * H;
            } else {
                const double wg = c.W(std::min(v, g));
                e2 = std::fma(wg, p, e);
                hi2 = hi + wg * p;
                lo += L * p;
            }
        }
        const double lower = std::fma(rem, L, lo);
        if (Wb <= lower) return fail_high(c, lower);
        const double upper = std::fma(H, rem, hi2);
        if (Wa >= upper) return fail_low(c, upper);
        e = e2;
        hi = hi2;
    }
    return exact(c, e);
}

int window_loop(const ChanceContext& c, const Expansion& x) {
    const double L = c.low(), H = c.high(), Wa = c.W(c.alpha), Wb = c.W(c.beta);
    double acc = 0, rem = 1;
    for (int i = 0; i < c.list.n; ++i) {
        const double p = c.p[i];
        rem = remaining(rem, c, i);
        const double a = std::fma(H, -rem, Wa - acc) / p;
        if (a >= H) return clamp_chance(c.alpha);
        const double b = std::fma(-rem, L, Wb - acc) / p;
        if (b <= L) return clamp_chance(c.beta);
        const ChildWindow w = window_between(c, a, b);
        const int v = c.child(i, w.lo, w.hi, x.depth[i]);
        if (stopped(c.t)) return 0;
        if (v <= w.lo) return clamp_chance(c.alpha);
        if (v >= w.hi) return clamp_chance(c.beta);
        acc = std::fma(p, c.W(v), acc);
    }
    return std::min(c.beta, std::max(c.alpha, exact(c, acc)));
}

// The expectation over the entries of `x`, each at its own depth.
int full_expansion(ChanceContext& c, const Expansion& x) {
    if (c.alpha > kExpandLimit) return c.alpha;
    if (c.beta < -kExpandLimit) return c.beta;
    const CounterHold hold(*x.counter);
    if (ChanceMode == 0) return window_loop(c, x);
    int ca = c.alpha, cb = c.beta;
    if (ChancePvW != 0 && c.q < 0 && c.wide()) {
        ca = std::max(c.alpha - ChancePvW, -SCORE_INFINITE);
        cb = std::min(c.beta + ChancePvW, SCORE_INFINITE);
    }
    const bool tail_fix = ChanceTailFix == 2 || (ChanceTailFix == 1 && c.wide());
    return c.q < 0 && c.list.n > 1 && tail_fix ? tail_fix_loop(c, x, ca, cb)
                                               : standard_loop(c, x, ca, cb);
}

// FULL(w) over the node's identities: the representative at w, the others by ChanceRed.
int full(ChanceContext& c, int w) {
    Expansion x{c.list, {}, &c.t.chance_layers_used};
    for (int i = 0; i < c.list.n; ++i) {
        int d = std::max(0, w - ChanceRed);
        if (ChanceRedLow != 0 && c.list.count[i] * 100 < ChanceRedLow * c.list.total)
            d = w - ChanceRed < 1 ? 0 : w - ChanceRed - 1;
        x.depth[i] = i == c.list.representative ? w : d;
    }
    return full_expansion(c, x);
}

int single(const ChanceContext& c) {
    return c.child(c.list.representative, c.alpha, c.beta, c.depth);
}

// Splits the reveal by whether the revealed piece gives check, or searches the representative.
int reveal_check_split(ChanceContext& c) {
    SearchThread& t = c.t;
    const Position& pos = t.pos;
    if (t.reveal_checks_used >= RevealCheck) return single(c);
    const int side = pos.side_to_move, from = move_from(c.move), to = move_to(c.move);
    const int king = pos.king_square[side ^ 1];
    if (king < 0 || !(king_zone_flags[to][king] & (KING_ZONE_LINE | KING_ZONE_NEAR)))
        return single(c);
    Bitboard occupancy = pos.occupancy, own = pos.colour_bb[side];
    occupancy.reset(from);
    occupancy.set(to);
    own.reset(from);
    own.set(to);
    bool checks[IDENTITY_COUNT];
    for (int i = 0; i < c.list.n; ++i)
        checks[i] = pos.is_attacked(side, king, occupancy, own, to, c.list.type[i]);

    const int r = c.list.representative;
    IdentityList groups;
    groups.n = 1;
    groups.total = c.list.total;
    groups.type[0] = c.list.type[r];
    groups.count[0] = c.list.count[r];
    for (int i = 0; i < c.list.n; ++i) {
        if (i == r) continue;
        if (checks[i] == checks[r]) {
            groups.count[0] += c.list.count[i];
        } else {
            groups.type[groups.n] = c.list.type[i];
            groups.count[groups.n++] = c.list.count[i];
        }
    }
    if (groups.n == 1) return single(c);
    ChanceContext g{c.t,       c.move,     c.alpha, c.beta, c.depth, c.ply,
                    c.pv_node, c.cut_node, c.q,     groups, {}};
    for (int i = 0; i < groups.n; ++i) g.p[i] = double(groups.count[i]) / groups.total;
    Expansion x{groups, {}, &t.reveal_checks_used};
    std::fill(x.depth, x.depth + groups.n, c.depth);
    return full_expansion(g, x);
}

int collapse(ChanceContext& c) {
    bool cv = false, static_probes = false;
    if (ChanceCV != 0 && c.depth >= ChanceCV) {
        cv = true;
        static_probes = ChanceCVStatic != 0;
    } else if (ChanceCVLow != 0 && c.depth >= ChanceCVLow) {
        cv = static_probes = true;
    }
    if (cv && c.list.n > 1 && c.q < 0 && c.alpha <= kExpandLimit && c.beta >= -kExpandLimit) {
        const int probe_depth = ChanceCVGap != 0
                                    ? std::max(0, c.depth - ChanceCVGap)
                                    : std::max(0, std::min(c.depth - 1, ChanceCVProbe));
        return clamp_chance(chance_estimate(c, probe_depth, false, static_probes,
                                            c.list.representative, RepMode == 2, ChanceCVRho, 1,
                                            false));
    }
    if (c.list.n == 1 || (c.q >= 0 && RevealCheckQs == 0)) return single(c);
    return reveal_check_split(c);
}

int tail(ChanceContext& c) {
    return full(c, ChanceTail == 2 ? c.depth / 2 : 0);
}

int by_layers(ChanceContext& c) {
    return c.t.chance_layers_used < c.t.chance_layer_budget ? full(c, c.depth) : tail(c);
}

bool mixed_allowed(const ChanceContext& c) {
    return c.q < 0 && ChanceMix != 0 && c.depth >= ChanceMixMin && c.alpha <= kExpandLimit;
}

// The treatment of a reveal with several identities by depth, budget and parameters.
int treat(ChanceContext& c) {
    if (ChanceXDepth != 0 && c.q < 0 && c.depth >= ChanceXDepth) {
        if (c.list.n == 1) return collapse(c);
        if (mixed_allowed(c)) {
            const int v = mixed_estimate(c);
            if (v != SCORE_NONE) return v;
        }
        return full(c, c.depth);
    }
    if (c.list.n <= 1 || c.q > 0) return collapse(c);
    const int used = c.t.chance_layers_used, budget = c.t.chance_layer_budget;
    if (used > budget) return collapse(c);
    if (ChanceTail == 1 && used == budget) return collapse(c);
    if (ChanceMix == 0) return ChanceTail == 1 || used < budget ? full(c, c.depth) : tail(c);
    if (c.q < 0 && c.depth >= ChanceMixMin && c.alpha <= kExpandLimit) {
        const int v = mixed_estimate(c);
        if (v != SCORE_NONE) return v;
    }
    return by_layers(c);
}

}  // namespace

int chance_node(SearchThread& t, Move m, int alpha, int beta, int depth, int ply, bool pv_node,
                bool cut_node, int q) {
    const Position& pos = t.pos;
    const int mover = pos.board[move_from(m)];
    t.move_stack[ply] = std::int32_t(m & 0x3FFF);
    t.moved_piece_stack[ply] = std::int8_t(piece_index(mover));
    if (piece_type(mover) != FACE_DOWN)
        return child_search(t, m, alpha, beta, depth, ply, pv_node, cut_node, q);

    const IdentityList list = identity_list(pos, piece_side(mover));
    ChanceContext c{t, m, alpha, beta, depth, ply, pv_node, cut_node, q, list, {}};
    for (int i = 0; i < list.n; ++i) c.p[i] = double(list.count[i]) / list.total;
    return treat(c);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
