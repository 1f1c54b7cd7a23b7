#include <algorithm>

#include "engine/search/arith.h"
#include "engine/search/evaluate.h"
#include "engine/search/exchange.h"
#include "engine/search/history.h"
#include "engine/search/params.h"
#include "engine/search/search.h"
#include "engine/search/tt.h"

namespace jq {
inline namespace JQ_TIER_NS {

int root_score_offset(const Position& pos, Move m, ThreatCache& cache) {
    const int from = move_from(m);
    if (piece_type(pos.board[from]) != FACE_DOWN) return 0;
    int offset =
        RootDarkHid != 0 && pos.facedown_count[pos.side_to_move] > RootDarkHid ? 0 : RootDarkPen;
    if (ThreatRevRoot != 0 || ThreatRevScale != 0) {
        const int slot = cache.lookup(from);
        if (cache.verdicts[slot] == THREAT_SEVERE) {
            const int stake = cache.losses[slot] * ThreatRevScale;
            offset -= ThreatRevScale == 0 ? ThreatRevRoot : stake > 29999 ? 300 : stake / 100;
        }
    }
    return offset;
}

int root_search(SearchThread& t, int alpha, int beta, int depth, bool /*pv_node*/, bool cut_node) {
    Position& pos = t.pos;
    const bool check = in_check(pos);
    if (check && CheckExt != 0 && (CheckExt == 1 ? 2 * t.root_depth + 4 : t.root_depth) > 0)
        ++depth;
    if (depth <= 0) return qsearch(t, alpha, beta, 0, 0);
    check_limits(t);
    if (stopped(t)) return 0;
    t.pv_length[0] = 0;
    t.seldepth = std::max(t.seldepth, 0);

    const TTProbe probe = tt_probe(*t.table, pos.key);
    const std::uint64_t data = probe.entry.data;
    const Move tt_move_here = t.best_move != MOVE_NONE ? t.best_move
                              : probe.found            ? tt_move(data)
                                                       : MOVE_NONE;

    int raw = SCORE_NONE, corrected = SCORE_NONE;
    if (check) {
        t.static_eval_stack[0] = SCORE_NONE;
    } else {
        const int stored_eval = probe.found ? tt_eval(data) : SCORE_NONE;
        raw = stored_eval != SCORE_NONE ? stored_eval : evaluate(t, 0);
        corrected = corrected_eval(t, raw);
        t.static_eval_stack[0] = corrected;
    }

    Move moves[MAX_MOVES];
    int scores[MAX_MOVES];
    const int n = pos.generate_moves(moves);
    ThreatCache cache(pos);
    score_moves(t, moves, scores, n, 0, tt_move_here, cache, true);

    const std::vector<Move>& only = t.owner->searchmoves;
    int best = -SCORE_INFINITE, counted = 0;
    Move best_move = MOVE_NONE;
    int result_bound = BOUND_NONE;
    SearchedMoves searched;
    const bool defer = deferral_active(t, depth);
    for (int i = 0; i < n; ++i) {
        const Move m = pick_best(moves, scores, i, n);
        const int from = move_from(m);
        if (!pos.is_legal(m)) continue;
        const bool quiet = pos.board[move_to(m)] == 0;
        const bool face_down = piece_type(pos.board[from]) == FACE_DOWN;
        if (chase_rule == 2 && quiet && !face_down && loses_by_sky_rule(pos, m)) continue;
        if (!only.empty() && std::find(only.begin(), only.end(), m) == only.end()) continue;
        Deferral deferral;
        if (defer && deferral.wait(pos.key, m, counted > 0, scores[i] == ORDER_DEFERRED)) {
            scores[i] = ORDER_DEFERRED;
            --i;
            continue;
        }
        ++counted;
        const bool gives_check = gives_check_hinted(pos, m, face_down);
        const int offset = root_score_offset(pos, m, cache);

        const int new_depth = depth - 1;
        const auto child = [&](int a, int b, int d, bool pv, bool cut) {
            return offset_child(t, m, a, b, d, 0, pv, cut, offset);
        };
        int v;
        if (counted == 1) {
            v = child(alpha, beta, new_depth, true, false);
        } else if (!quiet || check || gives_check || depth < 3) {
            v = child(alpha, alpha + 1, new_depth, false, true);
            if (v > alpha && v < beta && !stopped(t))
                v = child(alpha, beta, new_depth, true, false);
        } else {
            const int hist = t.butterfly_history[pos.side_to_move][from][move_to(m)];
            int r = lmr_table[std::min(depth, 63)][std::min(counted, 63)] + int(Improving != 0) -
                    1 - int(m == t.killers[0][0] || m == t.killers[0][1]) - hist / HistDiv;
            if (face_down) r = reveal_reduction(r, cache, from);
            r = std::max(0, std::min(r, depth - 2));
            v = child(alpha, alpha + 1, new_depth - r, false, true);
            if (v > alpha && r > 0 && !stopped(t))
                v = child(alpha, alpha + 1, new_depth, false, !cut_node);
            if (v > alpha && v < beta && !stopped(t))
                v = child(alpha, beta, new_depth, true, false);
        }
        deferral.release();
        if (stopped(t)) return 0;
        searched.remember(m, quiet);

        if (v > best) {
            best = v;
            if (v > alpha) {
                update_pv(t, 0, m, face_down);
                t.iter_best_move = m;
                t.iter_best_score = v;
                best_move = m;
                if (v >= beta) {
                    update_cutoff(t, 0, m, depth, searched, true);
                    result_bound = BOUND_LOWER;
                    break;
                }
                alpha = v;
            }
        }
    }

    if (counted == 0) return -SCORE_MATE;
    if (result_bound == BOUND_NONE)
        result_bound = best_move != MOVE_NONE ? BOUND_EXACT
                       : best >= beta         ? BOUND_LOWER
                                              : BOUND_UPPER;
    update_correction(t, best, beta, best_move, check, false, raw, corrected, depth);
    tt_store(t.table->generation, probe.slot, pos.key, value_to_tt(best, 0), result_bound, depth,
             best_move, raw);
    return best;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
