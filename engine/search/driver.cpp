#include "engine/search/driver.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "engine/eval/accumulator.h"
#include "engine/net/net_format.h"
#include "engine/position/perft.h"
#include "engine/search/arith.h"
#include "engine/search/params.h"
#include "engine/search/search.h"

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

constexpr int kSkipSize[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int kSkipPhase[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
constexpr unsigned kFlushDenormals = 0x8040;  // MXCSR flush-to-zero and denormals-are-zero

bool is_mate_score(int score) {
    return score > SCORE_MATE_BOUND - 1 || score < -(SCORE_MATE_BOUND - 1);
}

// The moves of row 0 of the thread's principal-variation table.
void adopt_pv(SearchThread& t) {
    t.best_move = t.pv_table[0][0];
    t.pv.assign(t.pv_table[0], t.pv_table[0] + t.pv_length[0]);
}

// Sets the thread up for a search of `pos`.
void prepare_thread(SearchThread& t, const Position& pos) {
    t.pos = pos;
    t.chance_layers_used = 0;
    t.reveal_checks_used = 0;
    const int dark = pos.facedown_count[0] + pos.facedown_count[1];
    t.chance_layer_budget =
        MaxChanceLayers + (ChanceLateDark != 0 && dark <= ChanceLateDark ? ChanceLateAdd : 0);
    t.info_sink = nullptr;
    prepare_win_probability(t);  // zeroes nodes too
}

}  // namespace

TimeBudget allocate_time(const Limits& limits, int side, int game_ply) {
    TimeBudget b;
    if (limits.movetime > 0) {
        const std::int64_t movetime = limits.movetime;
        const std::int64_t margin = movetime < 100 ? movetime / 10 : 10;
        b.time_limited = true;
        b.maximum_ms = std::max<std::int64_t>(1, movetime - margin);
        b.optimum_ms = 2 * b.maximum_ms;
        return b;
    }
    const std::int64_t t = limits.time[side];
    if (limits.infinite || t == 0) return b;
    b.time_limited = b.clock_mode = true;
    if (t < 0) {  // an overdrawn clock gets the budget of a tiny one
        b.optimum_ms = b.maximum_ms = 1;
        return b;
    }
    const std::int64_t inc = limits.inc[side];
    std::int64_t moves = TmMtg;
    if (limits.movestogo > 0) {
        moves = std::min(limits.movestogo, 40);
    } else if (TmMtgMin != 0) {
        moves = std::max<std::int64_t>(TmMtgMin, TmMtg - ((game_ply / 2) * TmMtgDec) / 10);
    }
    const std::int64_t q = t / moves + inc * TmInc / 100;
    const std::int64_t m = std::min({2 * t / 5, 4 * q, t - 30});
    if (m > 1) {
        b.maximum_ms = m;
        b.optimum_ms = std::clamp<std::int64_t>(std::min(q, t - 30), 1, m);
    } else {
        b.maximum_ms = b.optimum_ms = 1;
    }
    return b;
}

double iteration_budget(const SearcherState& state, int depth, double instability, int previous,
                        int score) {
    if (!state.clock_mode) return double(state.optimum_ms) * 55.0 / 100.0;
    double budget = double(state.optimum_ms) * double(TmSoft) / 100.0;
    if (TmStab != 0)
        budget *= std::clamp(std::fma(TmStab / 100.0, instability - 0.5, 1.0), 0.5, 2.5);
    if (depth > 4 && TmFall != 0) {
        const double r = std::clamp((previous - score) / 100.0, -0.5, 1.0);
        budget *= std::fma(TmFall / 100.0, r, 1.0);
    }
    return budget;
}

bool helper_skips(int index, int depth) {
    if (index == 0 || depth < 3) return false;
    if (SmpSkip == 1) return (index + depth) % 3 == 0;
    if (SmpSkip == 2) {
        const int j = (index - 1) % 20;
        return ((depth + kSkipPhase[j]) / kSkipSize[j]) % 2 == 1;
    }
    return false;
}

int reporting_thread(const SearcherState& state) {
    const auto& threads = state.threads;
    const SearchThread& main = *threads[0];
    if (SmpVote == 0 || threads.size() < 2 || main.completed_depth <= 0 ||
        main.best_move == MOVE_NONE)
        return 0;
    const auto voting = [](const SearchThread& t) {
        return t.completed_depth > 0 && t.best_move != MOVE_NONE;
    };
    int low = SCORE_INFINITE;
    for (const auto& t : threads) {
        if (voting(*t)) low = std::min(low, t->best_score);
    }
    const auto weight = [&](Move m) {
        std::int64_t w = 0;
        for (const auto& t : threads) {
            if (voting(*t) && t->best_move == m)
                w += std::int64_t(t->completed_depth) * (t->best_score - low + 14);
        }
        return w;
    };
    int chosen = 0;
    std::int64_t best = weight(main.best_move);
    for (std::size_t i = 0; i < threads.size(); ++i) {
        const SearchThread& q = *threads[i];
        if (q.completed_depth == 0 || q.best_move == MOVE_NONE ||
            q.best_move == threads[chosen]->best_move)
            continue;
        const std::int64_t w = weight(q.best_move);
        if (w > best) best = w, chosen = int(i);
    }
    return chosen;
}

std::string score_text(int score) {
    if (score > SCORE_MATE_BOUND - 1) return "mate " + std::to_string((SCORE_INFINITE - score) / 2);
    if (score < -(SCORE_MATE_BOUND - 1)) return "mate " + std::to_string((-SCORE_MATE - score) / 2);
    return "cp " + std::to_string(score);
}

int hashfull(const TTable& table) {
    const std::uint64_t buckets = std::min<std::uint64_t>(250, table.bucket_count);
    int used = 0;
    for (std::uint64_t i = 0; i < 4 * buckets; ++i) {
        const std::uint64_t data = table.entries[i].data.load(std::memory_order_relaxed);
        if (tt_bound(data) != BOUND_NONE && tt_generation(data) == table.generation) ++used;
    }
    return used;
}

void print_info(const SearchThread& t, int depth, int score, int bound) {
    if (!t.info_sink || !*t.info_sink) return;
    const SearcherState& state = *t.owner;
    const std::uint64_t ms = std::uint64_t(std::max<std::int64_t>(elapsed_ms(state), 1));
    const std::uint64_t nodes = total_nodes(state);
    std::string line = "info depth " + std::to_string(depth) + " seldepth " +
                       std::to_string(t.seldepth) + " multipv 1 score " + score_text(score);
    if (bound == BOUND_LOWER) line += " lowerbound";
    if (bound == BOUND_UPPER) line += " upperbound";
    line += " nodes " + std::to_string(nodes) + " nps " + std::to_string(nodes * 1000 / ms) +
            " hashfull " + std::to_string(hashfull(state.table)) + " time " + std::to_string(ms) +
            " pv";
    for (const Move m : t.pv) {
        line += ' ';
        line += move_to_uci(m);
    }
    (*t.info_sink)(line);
}

void search_worker(SearchThread& t) {
    SearcherState& state = *t.owner;
    const unsigned saved_csr = _mm_getcsr();
    t.net_ready = qnn_net.net_loaded;
    if (t.net_ready) {
        _mm_setcsr(saved_csr | kFlushDenormals);
        accumulator_refresh(t.pos, t.eval.accumulators[0]);
        t.eval.acc_state[0] = 3;
    }
    std::fill(std::begin(t.excluded_stack), std::end(t.excluded_stack), MOVE_NONE);
    t.best_move = MOVE_NONE;
    t.best_score = -SCORE_INFINITE;
    t.completed_depth = 0;
    t.pv.clear();

    int previous = 0;
    double instability = 0.0;
    Move previous_best = MOVE_NONE;
    for (int d = 1; d <= kMaxDepth; ++d) {
        if (state.depth_limit != 0 && d > state.depth_limit) break;
        if (helper_skips(t.index, d)) continue;
        t.root_depth = d;
        t.seldepth = 0;
        int delta = AspDelta;
        int alpha = -SCORE_INFINITE, beta = SCORE_INFINITE;
        if (d > 3 && std::abs(previous) <= SCORE_EVAL_LIMIT) {
            alpha = std::max(previous - delta, -SCORE_INFINITE);
            beta = std::min(previous + delta, SCORE_INFINITE);
        }
        t.iter_best_move = MOVE_NONE;
        t.iter_best_score = -SCORE_INFINITE;

        int score;
        for (;;) {
            score = root_search(t, alpha, beta, d, true, false);
            if (stopped(t)) break;
            if ((score <= alpha && alpha < -SCORE_MATE) || (score >= beta && beta > SCORE_MATE))
                break;
            int bound;
            if (score <= alpha) {
                beta = (alpha + beta) / 2;
                alpha = std::max(score - delta, -SCORE_INFINITE);
                bound = BOUND_UPPER;
            } else if (score >= beta) {
                beta = std::min(score + delta, SCORE_INFINITE);
                if (t.pv_length[0] > 0) adopt_pv(t);
                bound = BOUND_LOWER;
            } else {
                break;
            }
            delta += delta / 2 + 5;
            if (t.index == 0 && elapsed_ms(state) > 1000) print_info(t, d, score, bound);
        }
        if (stopped(t)) {
            if (t.iter_best_move != MOVE_NONE && t.iter_best_score >= t.best_score &&
                t.pv_length[0] > 0 && t.pv_table[0][0] == t.iter_best_move)
                adopt_pv(t);
            break;
        }

        t.completed_depth = d;
        t.best_score = score;
        if (t.pv_length[0] > 0) adopt_pv(t);
        if (t.index != 0) {
            previous = score;
            continue;
        }
        print_info(t, d, score, BOUND_EXACT);
        instability = instability * 0.5 + (d > 1 && previous_best != t.best_move ? 1 : 0);
        previous_best = t.best_move;
        if (state.mate_limit != 0 && is_mate_score(score)) {
            const int moves = score > 0 ? (SCORE_INFINITE - score) / 2 : (-SCORE_MATE - score) / 2;
            if (state.mate_limit >= moves) break;
        }
        if (state.time_limited && !state.pondering.load(std::memory_order_relaxed) &&
            elapsed_ms(state) >=
                std::int64_t(iteration_budget(state, d, instability, previous, score)))
            break;
        if (state.time_limited && is_mate_score(score) && 2 * (SCORE_NONE - std::abs(score)) <= d)
            break;
        previous = score;
    }
    _mm_setcsr(saved_csr);
}

bool fails_sky_filter(Position& pos, Move m) {
    const int n = int(pos.ply_history.size());
    if (piece_type(pos.board[move_from(m)]) == FACE_DOWN || pos.board[move_to(m)] != 0 || n <= 2)
        return false;
    const PlyHistory& e = pos.ply_history[n - 2];
    if (e.kind == PLY_PLAIN || (e.kind == PLY_CHECK && e.run <= 5) ||
        ((e.kind == PLY_CHASE || e.kind == PLY_UNDECIDED) && e.quiet_run <= 17))
        return false;
    bool chase = false;
    const int k = pos.is_chase_move(n - 2);
    if (k == PLY_CHECK) {
        if (pos.ply_history[n - 2].run <= 5) return false;
    } else if (k == PLY_CHASE) {
        if (pos.chase_run_length(n - 2) <= 17) return false;
        chase = true;
    } else {
        return false;
    }
    UndoInfo undo;
    pos.do_move(m, undo);
    const PlyHistory f = pos.ply_history[n];
    bool fails = false;
    if (f.kind == PLY_CHECK) {
        const int c = f.check_mask.popcount();
        fails = f.run > (c <= 1 ? 6 : c == 2 ? 12 : 18);
    } else if (chase && pos.is_chase_move(n) == PLY_CHASE) {
        fails = pos.chase_run_length(n) > 18;
    }
    pos.undo_move(m, undo);
    return fails;
}

SearchResult Searcher::go(const Position& pos, const Limits& limits, const InfoSink& sink,
                          bool reset_stop) {
    SearcherState& state = *state_;
    state.start_time_ns = monotonic_ns();
    {
        const std::lock_guard<std::mutex> lock(state.ponder_mutex);
        state.ponder_elapsed_ms.exchange(0);
        state.pondering.exchange(limits.ponder);
        state.ponder_requested.exchange(false);
        if (state.ponderhit_pending.exchange(false)) state.pondering.exchange(false);
    }
    if (reset_stop) state.stop.exchange(false);

    state.depth_limit =
        limits.depth == 0 && limits.mate > 0 ? 2 * std::min(limits.mate, 56) : limits.depth;
    state.mate_limit = limits.mate;
    state.node_limit = limits.nodes;
    const TimeBudget budget = allocate_time(limits, pos.side_to_move, pos.game_ply);
    state.time_limited = budget.time_limited;
    state.clock_mode = budget.clock_mode;
    state.optimum_ms = budget.optimum_ms;
    state.maximum_ms = budget.maximum_ms;

    TTable& table = state.table;
    table.generation = std::uint8_t((table.generation + 1) % 64);
    table.mt_ways = state.threads.size() >= 2 ? TTWaysMT : 0;
    state.thread_count = std::uint32_t(state.threads.size());
    state.searchmoves = limits.searchmoves;
    for (auto& block : state.threads) prepare_thread(*block, pos);
    SearchThread& main = *state.threads[0];
    main.info_sink = &sink;

    Move legal[MAX_MOVES];
    const int n = pos.legal_moves(legal);
    if (n == 0) return SearchResult{};
    Move fallback = legal[0];
    if (chase_rule == 2) {
        for (int i = 0; i < n; ++i) {
            if (!fails_sky_filter(main.pos, legal[i])) {
                fallback = legal[i];
                break;
            }
        }
    }

    std::vector<std::thread> helpers;
    try {
        helpers.reserve(state.threads.size() - 1);
        for (std::size_t i = 1; i < state.threads.size(); ++i)
            helpers.emplace_back(search_worker, std::ref(*state.threads[i]));
    } catch (...) {
        state.stop.exchange(true);
        for (std::thread& helper : helpers) helper.join();
        throw;
    }
    search_worker(main);
    state.stop.exchange(true);
    for (std::thread& helper : helpers) helper.join();

    const SearchThread& chosen = *state.threads[reporting_thread(state)];
    SearchResult result;
    result.best_move = chosen.best_move != MOVE_NONE ? chosen.best_move : fallback;
    result.score = chosen.best_score;
    result.depth = main.completed_depth;
    result.nodes = total_nodes(state);
    result.time_ms = std::int32_t(elapsed_ms(state));
    if (NodesTime != 0)
        sink("info string vtime " + std::to_string(result.time_ms) + " nodes " +
             std::to_string(result.nodes));
    result.pv = chosen.pv;
    if (result.pv.empty() || result.pv[0] != result.best_move) result.pv = {result.best_move};
    return result;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
