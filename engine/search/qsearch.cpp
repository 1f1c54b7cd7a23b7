#include <algorithm>

#include "engine/search/arith.h"
#include "engine/search/chance.h"
#include "engine/search/evaluate.h"
#include "engine/search/exchange.h"
#include "engine/search/history.h"
#include "engine/search/params.h"
#include "engine/search/search.h"
#include "engine/search/tt.h"

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

inline constexpr int QS_CAPTURE_BASE = 65536;

// A losing capture by the values alone: worth less than its mover, onto an attacked square.
bool loses_by_values(const Position& pos, Move m, int victim) {
    return victim + BadCapMargin < victim_value(pos, move_from(m)) &&
           pos.attacked_by_opponent(pos.side_to_move, move_to(m));
}

}  // namespace

int qsearch(SearchThread& t, int alpha, int beta, int ply, int q) {
    Position& pos = t.pos;
    check_limits(t);
    if (stopped(t)) return 0;
    t.pv_length[ply] = 0;
    t.seldepth = std::max(t.seldepth, ply);
    if (ply >= kMaxSearchPly) return evaluate(t, ply);

    const bool check = in_check(pos);
    if (check && q != 0) {
        if (const int v = repetition_score(pos); v != SCORE_NONE) return v;
    }

    TTProbe probe{false, {0, 0}, nullptr};
    Move tt_move_here = MOVE_NONE;
    if (QsTT != 0) {
        probe = tt_probe(*t.table, pos.key);
        if (probe.found) {
            const std::uint64_t data = probe.entry.data;
            const int v = value_from_tt(tt_value(data), ply);
            const int bound = tt_bound(data);
            if (v != SCORE_NONE && (bound == BOUND_EXACT || (bound == BOUND_LOWER && v >= beta) ||
                                    (bound == BOUND_UPPER && v <= alpha)))
                return v;
            if (QsTTMove != 0) tt_move_here = tt_move(data);
        }
    }

    const int alpha_in = alpha;
    int best = -SCORE_INFINITE, raw = SCORE_NONE, stand_pat = SCORE_NONE;
    Move moves[MAX_MOVES];
    int n;
    if (check) {
        n = pos.generate_moves(moves);
    } else {
        const int stored_eval = probe.found ? tt_eval(probe.entry.data) : SCORE_NONE;
        raw = stored_eval != SCORE_NONE ? stored_eval : evaluate(t, ply);
        stand_pat = corrected_eval(t, raw);
        if (stand_pat >= beta) {
            if (QsTT != 0 && !probe.found)
                tt_store(t.table->generation, probe.slot, pos.key, value_to_tt(stand_pat, ply),
                         BOUND_LOWER, 0, MOVE_NONE, raw);
            return stand_pat;
        }
        best = stand_pat;
        alpha = std::max(alpha, stand_pat);
        n = pos.generate_captures(moves);
    }

    int scores[MAX_MOVES];
    for (int i = 0; i < n; ++i) {
        const Move m = moves[i];
        if (tt_move_here != MOVE_NONE && m == (tt_move_here & 0x3FFF)) {
            scores[i] = ORDER_TT_MOVE;
        } else if (pos.board[move_to(m)] != 0) {
            scores[i] = (victim_value(pos, move_to(m)) + QS_CAPTURE_BASE) * 16 -
                        victim_value(pos, move_from(m)) / 16;
        } else {
            scores[i] = t.butterfly_history[pos.side_to_move][move_from(m)][move_to(m)];
        }
    }

    Move best_move = MOVE_NONE;
    int legal = 0;
    for (int i = 0; i < n; ++i) {
        const Move m = pick_best(moves, scores, i, n);
        const int victim = victim_value(pos, move_to(m));
        if (!check && alpha >= stand_pat + victim + DeltaMargin) continue;
        if (!pos.is_legal(m)) continue;
        const bool face_down = piece_type(pos.board[move_from(m)]) == FACE_DOWN;
        if (chase_rule == 2 && pos.board[move_to(m)] == 0 && !face_down &&
            loses_by_sky_rule(pos, m))
            continue;
        ++legal;
        if (!check) {
            const bool losing =
                QsSee != 0 ? !see_ge(pos, m, -QsSeeMargin) : loses_by_values(pos, m, victim);
            if (losing || (face_down && q >= QsDarkPly)) continue;
        }
        const int v = chance_node(t, m, alpha, beta, 0, ply, false, false, q);
        if (stopped(t)) return 0;
        if (v > best) {
            if (v > alpha) {
                if (v >= beta) {
                    if (QsTT != 0)
                        tt_store(t.table->generation, probe.slot, pos.key, value_to_tt(v, ply),
                                 BOUND_LOWER, 0, QsTTMove != 0 ? m : MOVE_NONE, raw);
                    return v;
                }
                alpha = v;
                best_move = m;
            }
            best = v;
        }
    }

    if (check && legal == 0) return ply - SCORE_MATE;
    if (QsTT != 0) {
        const int bound = best >= beta ? BOUND_LOWER : best > alpha_in ? BOUND_EXACT : BOUND_UPPER;
        tt_store(t.table->generation, probe.slot, pos.key, value_to_tt(best, ply), bound, 0,
                 QsTTMove != 0 ? best_move : MOVE_NONE, raw);
    }
    return best;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
