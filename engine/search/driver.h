#pragma once

// One search from a go: limits and time budget, the threads' iterative deepening with
// aspiration windows, the end rules and the lines the main thread reports.

#include <cstdint>
#include <vector>

#include "engine/search/searcher.h"

namespace jq {
inline namespace JQ_TIER_NS {

// A go command's limits; a field is 0 or empty when its token is absent.
struct Limits {
    std::int32_t depth = 0;
    std::uint64_t nodes = 0;
    std::int32_t movetime = 0;
    std::int32_t time[2] = {0, 0};  // red, black
    std::int32_t inc[2] = {0, 0};
    std::int32_t movestogo = 0;
    std::int32_t mate = 0;
    bool infinite = false;
    bool ponder = false;
    std::vector<Move> searchmoves;
};

struct SearchResult {
    Move best_move = MOVE_NONE;  // MOVE_NONE only without a legal move
    std::int32_t score = SCORE_NONE;
    std::int32_t depth = 0;  // completed by the main thread
    std::uint64_t nodes = 0;
    std::int32_t time_ms = 0;
    std::vector<Move> pv;  // begins with best_move
};

struct TimeBudget {
    bool time_limited = false;
    bool clock_mode = false;  // from the clock, not from movetime
    std::int64_t optimum_ms = 0;
    std::int64_t maximum_ms = 0;
};

// The time of a search from its limits, for `side` at game ply `game_ply`.
TimeBudget allocate_time(const Limits& limits, int side, int game_ply);

// The soft budget after an iteration at `depth`: `instability` of the best move, the previous
// and the new score.
double iteration_budget(const SearcherState& state, int depth, double instability, int previous,
                        int score);

// Does a helper thread (index > 0) skip `depth` by SmpSkip?
bool helper_skips(int index, int depth);

// The thread whose move is played: thread 0, or by SmpVote the move the threads' depths and
// scores favour.
int reporting_thread(const SearcherState& state);

// "cp " X or "mate " N.
std::string score_text(int score);

// The table entries of the current generation among the first 250 buckets' entries.
int hashfull(const TTable& table);

// An info line of thread `t` to its sink; bound 1 upper, 2 lower, 3 exact.
void print_info(const SearchThread& t, int depth, int score, int bound);

// Iterative deepening of one thread.
void search_worker(SearchThread& t);

// Would the legal move `m` lose by the sky rule? The driver's test for its fallback move.
bool fails_sky_filter(Position& pos, Move m);

}  // namespace JQ_TIER_NS
}  // namespace jq
