#include "engine/search/search.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/eval/features.h"
#include "engine/position/zobrist.h"
#include "engine/search/arith.h"
#include "engine/search/chance.h"
#include "engine/search/evaluate.h"
#include "engine/search/exchange.h"
#include "engine/search/history.h"
#include "engine/search/params.h"
#include "engine/search/tt.h"

namespace jq {
inline namespace JQ_TIER_NS {

std::atomic<std::uint64_t> deferral_table[kDeferralSlots];

bool deferral_active(const SearchThread& t, int depth) {
    return SmpDefer != 0 && t.owner->thread_count > 1 && depth >= SmpDefer;
}

bool Deferral::wait(std::uint64_t key, Move m, bool counted_before, bool deferred_before) {
    const std::uint64_t h = key ^ (std::uint64_t(m) * 0x9E3779B97F4A7C15ull);
    const int s = int(h >> 48);
    const std::uint64_t t = h | 1;
    std::atomic<std::uint64_t>& word = deferral_table[s];
    if (counted_before && !deferred_before && word.load(std::memory_order_relaxed) == t)
        return true;
    word.store(t, std::memory_order_relaxed);
    tag = t;
    slot = s;
    return false;
}

void Deferral::release() {
    if (slot < 0) return;
    std::uint64_t expected = tag;
    deferral_table[slot].compare_exchange_strong(expected, 0, std::memory_order_relaxed);
    slot = -1;
}

namespace {

// The checking pieces of a check run, counted 1, 2 or 3 (and more).
int checkers_counted(const PlyHistory& entry) {
    return std::clamp(entry.check_mask.popcount(), 1, 3);
}

template <typename T>
T saturating_increment(T value) {
    return value == std::numeric_limits<T>::max() ? value : T(value + 1);
}

bool owns_null_move_material(const Position& pos) {
    const int s = pos.side_to_move;
    for (int i = 0; i < pos.piece_count[s]; ++i) {
        const int type = piece_type(pos.board[pos.piece_list[s][i]]);
        if (type == ROOK || type == KNIGHT || type == CANNON || type == FACE_DOWN) return true;
    }
    return false;
}

bool has_legal_move(const Position& pos) {
    Move moves[MAX_MOVES];
    const int n = pos.generate_moves(moves);
    for (int i = 0; i < n; ++i) {
        if (pos.is_legal(moves[i])) return true;
    }
    return false;
}

// The null move's search, its position changes undone after.
int null_move_search(SearchThread& t, int beta, int depth, int ply, bool cut_node) {
    Position& pos = t.pos;
    if (t.net_ready) {
        PlyDelta& slot = t.eval.ply_deltas[ply + 1];
        std::memset(&slot.delta, 0, sizeof slot.delta);
        slot.delta_valid = 0xFF;
        t.eval.acc_state[ply + 1] = 0;
    }
    const std::int32_t plies = pos.plies_since_capture, game_ply = pos.game_ply;
    const std::int32_t irreversible = pos.irreversible_index;
    const std::uint64_t key = pos.key;
    pos.plies_since_capture = saturating_increment(plies);
    pos.game_ply = saturating_increment(game_ply);
    pos.side_to_move ^= 1;
    pos.key ^= zobrist_side;
    pos.key_history.push_back(pos.key);
    pos.check_history.push_back(0);
    pos.move_history.push_back(std::int32_t(NULL_MOVE_CODE));
    PlyHistory record{};
    record.run_known = 1;
    pos.ply_history.push_back(record);
    pos.irreversible_index = std::int32_t(pos.key_history.size() - 1);
    t.move_stack[ply] = std::int32_t(NULL_MOVE_CODE);
    t.moved_piece_stack[ply] = -1;
    count_node(t);

    const int v = -search(t, -beta, -beta + 1, depth, ply + 1, false, !cut_node);

    pos.ply_history.pop_back();
    pos.move_history.pop_back();
    pos.check_history.pop_back();
    pos.key_history.pop_back();
    pos.key = key;
    pos.side_to_move ^= 1;
    pos.plies_since_capture = plies;
    pos.game_ply = game_ply;
    pos.irreversible_index = irreversible;
    return v;
}

// Probcut: a capture whose shallow search clears beta by the ProbCut margin cuts the node.
// Returns SCORE_NONE when nothing cuts.
int probcut(SearchThread& t, int beta, int depth, int ply, bool cut_node, int eval, int raw,
            const TTProbe& probe) {
    Position& pos = t.pos;
    const int rbeta = beta + ProbCut;
    if (probe.found && tt_depth(probe.entry.data) >= depth - 3) {
        const int v = value_from_tt(tt_value(probe.entry.data), ply);
        if (v != SCORE_NONE && v < rbeta) return SCORE_NONE;
    }
    Move moves[MAX_MOVES];
    int scores[MAX_MOVES];
    const int n = pos.generate_captures(moves);
    for (int i = 0; i < n; ++i) {
        const Move m = moves[i];
        scores[i] = victim_value(pos, move_to(m)) * 16 - victim_value(pos, move_from(m)) / 16;
    }
    for (int i = 0; i < n; ++i) {
        const Move m = pick_best(moves, scores, i, n);
        const int from = move_from(m), to = move_to(m);
        if (piece_type(pos.board[from]) == FACE_DOWN || !pos.is_legal(m)) continue;
        const int gain = victim_value(pos, to) - (pos.attacked_by_opponent(pos.side_to_move, to)
                                                      ? piece_value[piece_type(pos.board[from])]
                                                      : 0);
        if (eval == SCORE_NONE || eval + gain < rbeta) continue;
        int v = chance_node(t, m, rbeta - 1, rbeta, 0, ply, false, false, 0);
        if (v >= rbeta && !stopped(t))
            v = chance_node(t, m, rbeta - 1, rbeta, depth - 4, ply, false, !cut_node, -1);
        if (stopped(t)) return 0;
        if (v >= rbeta) {
            tt_store(t.table->generation, probe.slot, pos.key, value_to_tt(v, ply), BOUND_LOWER,
                     depth - 3, m, raw);
            return v;
        }
    }
    return SCORE_NONE;
}

}  // namespace

void make_child(SearchThread& t, Move m, int ply, UndoInfo& undo, bool counted) {
    Position& pos = t.pos;
    tt_prefetch(*t.table, pos.key_after(m));
    if (t.net_ready) {
        PlyDelta& slot = t.eval.ply_deltas[ply + 1];
        slot.refresh_required = 0;
        pos.feature_delta(m, slot.delta);
        slot.delta_valid = 0xFF;
        t.eval.acc_state[ply + 1] = 0;
    }
    pos.do_move(m, undo);
    if (counted) count_node(t);
}

int repetition_score(Position& pos) {
    switch (pos.repetition_verdict()) {
        case REPETITION_DRAW:
            return 0;
        case REPETITION_WIN:
            return SCORE_RULE_WIN;
        case REPETITION_LOSS:
            return -SCORE_RULE_WIN;
        default:
            return SCORE_NONE;
    }
}

bool gives_check_hinted(Position& pos, Move m, bool face_down) {
    if (face_down) return false;
    const bool check = pos.gives_check(m);
    pos.check_hint_move = m;
    pos.check_hint_key = pos.key;
    pos.check_hint_length = std::int32_t(pos.key_history.size());
    pos.check_hint_flag = check;
    return check;
}

int reveal_reduction(int r, ThreatCache& cache, int from) {
    if (ThreatRevLmr != 100 && cache.verdicts[cache.lookup(from)] == THREAT_SEVERE)
        return r * ThreatRevLmr / 100;
    return DarkLmr != 100 ? r * DarkLmr / 100 : r;
}

void update_pv(SearchThread& t, int ply, Move m, bool face_down) {
    t.pv_table[ply][0] = m;
    if (face_down || t.pv_length[ply + 1] <= 0) {
        t.pv_length[ply] = 1;
        return;
    }
    std::copy_n(t.pv_table[ply + 1], t.pv_length[ply + 1], t.pv_table[ply] + 1);
    t.pv_length[ply] = t.pv_length[ply + 1] + 1;
}

bool loses_by_sky_rule(Position& pos, Move m) {
    const std::size_t size = pos.ply_history.size();
    if (size <= 2) return false;
    const int p_index = int(size - 2);
    const PlyHistory& p = pos.ply_history[p_index];
    const bool check_case = p.kind == PLY_CHECK && p.run > 5;
    const bool chase_case = !check_case && (p.kind == PLY_CHASE || p.kind == PLY_UNDECIDED) &&
                            p.quiet_run > 17 && pos.is_chase_move(p_index) == PLY_CHASE &&
                            pos.chase_run_length(p_index) > 17;
    if (!check_case && !chase_case) return false;
    UndoInfo undo;
    pos.do_move(m, undo);
    const int n_index = int(pos.ply_history.size() - 1);
    const PlyHistory n = pos.ply_history[n_index];
    bool loses = n.kind == PLY_CHECK && n.run > 6 * checkers_counted(n);
    if (!loses && chase_case && n.kind != PLY_CHECK)
        loses = pos.is_chase_move(n_index) == PLY_CHASE && pos.chase_run_length(n_index) > 18;
    pos.undo_move(m, undo);
    return loses;
}

int child_search(SearchThread& t, Move m, int alpha, int beta, int depth, int ply, bool pv_node,
                 bool cut_node, int q) {
    Position& pos = t.pos;
    UndoInfo undo;
    make_child(t, m, ply, undo, true);
    const int v = q < 0 ? search(t, -beta, -alpha, depth, ply + 1, pv_node, !cut_node)
                        : qsearch(t, -beta, -alpha, ply + 1, q + 1);
    pos.undo_move(m, undo);
    return -v;
}

int probe_search(SearchThread& t, Move m, int depth, int ply) {
    Position& pos = t.pos;
    UndoInfo undo;
    make_child(t, m, ply, undo, true);
    int v = SCORE_NONE;
    if (ChanceMixTT != 0) {
        const TTProbe probe = tt_probe(*t.table, pos.key);
        if (probe.found && tt_bound(probe.entry.data) == BOUND_EXACT &&
            tt_depth(probe.entry.data) >= depth) {
            const int stored = value_from_tt(tt_value(probe.entry.data), ply + 1);
            if (stored != SCORE_NONE && std::abs(stored) <= SCORE_EVAL_LIMIT) v = stored;
        }
    }
    if (v == SCORE_NONE)
        v = search(t, -SCORE_INFINITE, SCORE_INFINITE, depth, ply + 1, true, false);
    pos.undo_move(m, undo);
    return -v;
}

int offset_child(SearchThread& t, Move m, int alpha, int beta, int depth, int ply, bool pv_node,
                 bool cut_node, int offset) {
    if (offset != 0) {
        const auto raise = [offset](int bound) {
            return std::abs(bound) <= SCORE_EVAL_LIMIT ? bound + offset : bound;
        };
        const int a = raise(alpha), b = raise(beta);
        if (a < b) {
            const int v = chance_node(t, m, a, b, depth, ply, pv_node, cut_node, -1);
            return std::abs(v) <= SCORE_EVAL_LIMIT ? v - offset : v;
        }
    }
    return chance_node(t, m, alpha, beta, depth, ply, pv_node, cut_node, -1);
}

int search(SearchThread& t, int alpha, int beta, int depth, int ply, bool pv_node, bool cut_node) {
    Position& pos = t.pos;
    const bool check = in_check(pos);
    if (check && CheckExt != 0) {
        const int limit = CheckExt == 1 ? 2 * t.root_depth + 4 : t.root_depth;
        if (ply < limit) ++depth;
    }
    if (depth <= 0) return qsearch(t, alpha, beta, ply, 0);
    check_limits(t);
    if (stopped(t)) return 0;
    t.pv_length[ply] = 0;
    t.seldepth = std::max(t.seldepth, ply);
    if (ply >= kMaxSearchPly) return check ? 0 : evaluate(t, ply);

    if (const int v = repetition_score(pos); v != SCORE_NONE) return v;
    if (pos.plies_since_capture >= 80) return has_legal_move(pos) ? 0 : ply - SCORE_MATE;

    alpha = std::max(alpha, ply - SCORE_MATE);
    beta = std::min(beta, SCORE_MATE - 1 - ply);
    if (alpha >= beta) return alpha;

    const TTProbe probe = tt_probe(*t.table, pos.key);
    const std::uint64_t data = probe.entry.data;
    const int tt_value_here = probe.found ? value_from_tt(tt_value(data), ply) : SCORE_NONE;
    const Move tt_move_here = probe.found ? tt_move(data) : MOVE_NONE;
    const int bound = probe.found ? tt_bound(data) : BOUND_NONE;
    const int stored_depth = probe.found ? tt_depth(data) : 0;
    const Move excluded = t.excluded_stack[ply];

    if (!pv_node && excluded == MOVE_NONE && probe.found && stored_depth >= depth &&
        tt_value_here != SCORE_NONE) {
        if (bound == BOUND_EXACT || (bound == BOUND_LOWER && tt_value_here >= beta) ||
            (bound == BOUND_UPPER && tt_value_here <= alpha))
            return tt_value_here;
    }

    int raw = SCORE_NONE, corrected = SCORE_NONE, eval = SCORE_NONE;
    bool improving = false;
    if (check) {
        t.static_eval_stack[ply] = SCORE_NONE;
    } else {
        const int stored_eval = probe.found ? tt_eval(data) : SCORE_NONE;
        raw = stored_eval != SCORE_NONE ? stored_eval : evaluate(t, ply);
        corrected = corrected_eval(t, raw);
        t.static_eval_stack[ply] = corrected;
        eval = corrected;
        if (tt_value_here != SCORE_NONE && std::abs(tt_value_here) <= SCORE_EVAL_LIMIT &&
            (bound & (tt_value_here > corrected ? BOUND_LOWER : BOUND_UPPER)))
            eval = tt_value_here;
        improving = Improving != 0 && ply >= 2 && t.static_eval_stack[ply - 2] != SCORE_NONE &&
                    t.static_eval_stack[ply - 2] < corrected;

        if (!pv_node) {
            if (depth <= RazorDepth && excluded == MOVE_NONE &&
                eval + depth * RazorMargin < alpha && alpha >= -SCORE_EVAL_LIMIT) {
                const int v = qsearch(t, alpha, alpha + 1, ply, 0);
                if (stopped(t)) return 0;
                if (v <= alpha) return v;
            }
            if (depth <= RfpDepth && eval - (depth - int(improving)) * RfpMargin >= beta &&
                eval < SCORE_RULE_WIN)
                return eval;
            if (excluded == MOVE_NONE) {
                if (depth != 1 && eval >= beta && beta >= -SCORE_EVAL_LIMIT &&
                    t.move_stack[ply - 1] != std::int32_t(NULL_MOVE_CODE) &&
                    owns_null_move_material(pos)) {
                    const int r =
                        depth / NullDepthDiv + NullBase + std::min((eval - beta) / NullDiv, 3);
                    const int v = null_move_search(t, beta, depth - r, ply, cut_node);
                    if (stopped(t)) return 0;
                    if (v >= beta) return v <= SCORE_EVAL_LIMIT ? v : beta;
                }
                if (ProbCut != 0 && depth >= ProbCutDepth && std::abs(beta) <= 9999) {
                    const int v = probcut(t, beta, depth, ply, cut_node, eval, raw, probe);
                    if (v != SCORE_NONE) return v;
                }
            }
        }
    }

    bool singular = false;
    if (tt_move_here == MOVE_NONE) {
        if (depth > 3) --depth;
    } else if (SeDepth != 0 && excluded == MOVE_NONE && depth >= SeDepth && (bound & BOUND_LOWER) &&
               stored_depth >= depth - 3 && tt_value_here != SCORE_NONE &&
               std::abs(tt_value_here) <= SCORE_EVAL_LIMIT &&
               piece_type(pos.board[move_from(tt_move_here)]) != FACE_DOWN) {
        const int sbeta = tt_value_here - (SeMargin * depth) / 8;
        t.excluded_stack[ply] = tt_move_here;
        const int v = search(t, sbeta - 1, sbeta, (depth - 1) / 2, ply, false, cut_node);
        t.excluded_stack[ply] = MOVE_NONE;
        if (stopped(t)) return 0;
        if (v < sbeta) {
            singular = true;
        } else if (sbeta >= beta) {
            return sbeta;
        }
    }

    Move moves[MAX_MOVES];
    int scores[MAX_MOVES];
    const int n = pos.generate_moves(moves);
    ThreatCache cache(pos);
    score_moves(t, moves, scores, n, ply, tt_move_here, cache, false);

    int best = -SCORE_INFINITE, counted = 0;
    Move best_move = MOVE_NONE;
    int result_bound = BOUND_NONE;
    SearchedMoves searched;
    const bool defer = deferral_active(t, depth);
    for (int i = 0; i < n; ++i) {
        const Move m = pick_best(moves, scores, i, n);
        const int from = move_from(m), to = move_to(m);
        if (m == excluded || !pos.is_legal(m)) continue;
        const bool quiet = pos.board[to] == 0;
        const bool face_down = piece_type(pos.board[from]) == FACE_DOWN;
        if (chase_rule == 2 && quiet && !face_down && loses_by_sky_rule(pos, m)) continue;
        Deferral deferral;
        if (defer && deferral.wait(pos.key, m, counted > 0, scores[i] == ORDER_DEFERRED)) {
            scores[i] = ORDER_DEFERRED;
            --i;
            continue;
        }
        ++counted;

        const bool gives_check = gives_check_hinted(pos, m, face_down);
        const int hist = quiet ? quiet_history(t, m, ply) : 0;
        if (best >= -(SCORE_MATE_BOUND - 1) && !check && !gives_check) {
            bool prune = false;
            if (quiet) {
                if (depth <= PruneDepth) {
                    int limit = depth * depth + LmpBase;
                    if (Improving != 0 && !improving) limit = limit / 2 + 1;
                    prune = searched.quiet_count >= limit ||
                            (eval + FutBase + depth * FutMul <= alpha && hist < 4000);
                }
                if (!prune && HistPrune != 0 && depth <= 3) prune = hist < -HistPrune * depth;
                if (!prune && depth <= SeePruneDepth && SeeQuiet != 0)
                    prune = !see_ge(pos, m, -SeeQuiet * depth * depth);
            } else if (depth <= SeePruneDepth && SeeCap != 0) {
                prune = !see_ge(pos, m, -SeeCap * depth);
            }
            if (prune) {
                deferral.release();
                continue;
            }
        }

        const int new_depth = depth - 1 + int(singular && m == (tt_move_here & 0x3FFF));
        const auto child = [&](int a, int b, int d, bool pv, bool cut) {
            return offset_child(t, m, a, b, d, ply, pv, cut, 0);
        };
        const auto reduced = [&](int r) {
            int v = child(alpha, alpha + 1, new_depth - r, false, true);
            if (v > alpha && r > 0 && !stopped(t))
                v = child(alpha, alpha + 1, new_depth, false, !cut_node);
            if (v > alpha && pv_node && v < beta && !stopped(t))
                v = child(alpha, beta, new_depth, true, false);
            return v;
        };
        int v;
        if (counted == 1) {
            v = child(alpha, beta, new_depth, pv_node, false);
        } else if (quiet && !check && !gives_check && depth >= 3) {
            const bool refuted_before =
                m == t.killers[ply][0] || m == t.killers[ply][1] || m == counter_move(t, ply);
            int r = lmr_table[std::min(depth, 63)][std::min(counted, 63)] - int(pv_node) +
                    int(cut_node) + int(Improving != 0 && !improving) - int(refuted_before) -
                    hist / HistDiv;
            if (face_down) r = reveal_reduction(r, cache, from);
            v = reduced(std::max(0, std::min(r, new_depth - 1)));
        } else if (!quiet && depth >= 3 && CapLmr != 0 && !pv_node && !check && !gives_check &&
                   !see_ge(pos, m, 0)) {
            v = reduced(std::max(0, std::min(CapLmr + int(cut_node), new_depth - 1)));
        } else {
            v = child(alpha, alpha + 1, new_depth, false, true);
            if (v > alpha && pv_node && v < beta && !stopped(t))
                v = child(alpha, beta, new_depth, true, false);
        }
        deferral.release();
        if (stopped(t)) return 0;
        searched.remember(m, quiet);

        if (v > best) {
            best = v;
            if (v > alpha) {
                if (pv_node) update_pv(t, ply, m, face_down);
                best_move = m;
                if (v >= beta) {
                    update_cutoff(t, ply, m, depth, searched, false);
                    result_bound = BOUND_LOWER;
                    break;
                }
                alpha = v;
            }
        }
    }

    if (counted == 0) return excluded != MOVE_NONE ? alpha : ply - SCORE_MATE;
    if (result_bound == BOUND_NONE) {
        if (best_move != MOVE_NONE) {
            result_bound = pv_node ? BOUND_EXACT : BOUND_UPPER;
        } else {
            result_bound = best >= beta ? BOUND_LOWER : BOUND_UPPER;
        }
    }
    update_correction(t, best, beta, best_move, check, excluded != MOVE_NONE, raw, corrected,
                      depth);
    if (excluded != MOVE_NONE) return best;
    tt_store(t.table->generation, probe.slot, pos.key, value_to_tt(best, ply), result_bound, depth,
             best_move, raw);
    return best;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
