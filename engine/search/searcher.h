#pragma once

// The search object: the transposition table shared by its threads, one block per search thread
// and the control flags and limits of the search in progress.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/eval/accumulator.h"
#include "engine/position/position.h"
#include "engine/search/score.h"
#include "engine/search/tt.h"

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr int kMaxPly = 128;

// Receives one complete output line of a search, without a line end.
using InfoSink = std::function<void(const std::string&)>;

struct SearchThread;
struct Limits;
struct SearchResult;

struct SearcherState {
    std::atomic<bool> stop{false};                   // every thread ends as soon as it sees it
    std::atomic<bool> pondering{false};              // no stop for time while set
    std::atomic<bool> ponder_requested{false};       // set for a ponder search, taken over by go
    std::atomic<bool> ponderhit_pending{false};      // a ponderhit before go took over the request
    std::atomic<std::int64_t> ponder_elapsed_ms{0};  // subtracted from every elapsed time
    std::int64_t start_time_ns = 0;                  // monotonic clock at the search's start
    std::int64_t optimum_ms = 0;                     // base of the soft time budget
    std::int64_t maximum_ms = 0;                     // hard time limit
    bool time_limited = false;
    bool clock_mode = false;  // the limit comes from the clock, not from movetime
    std::uint64_t node_limit = 0;
    std::int32_t depth_limit = 0;
    std::int32_t mate_limit = 0;
    std::uint32_t thread_count = 1;
    std::vector<Move> searchmoves;  // empty: every root move
    TTable table;
    std::vector<std::unique_ptr<SearchThread>> threads;  // never empty after construction
    // Makes a ponderhit and go's take-over of ponder_requested exclude each other; never held
    // while searching.
    std::mutex ponder_mutex;

    ~SearcherState();  // releases the table
};

struct alignas(64) SearchThread {
    SearcherState* owner;
    TTable* table;
    std::vector<std::unique_ptr<SearchThread>>* thread_list;
    std::int32_t index = 0;
    Position pos;

    std::int16_t butterfly_history[2][90][90]{};
    std::int16_t continuation_history[1440][1440]{};
    std::int16_t capture_history[16][90][9]{};
    std::int16_t correction_history[2][16384]{};
    std::int8_t moved_piece_stack[kMaxPly]{};
    std::int32_t static_eval_stack[kMaxPly]{};
    Move killers[kMaxPly][2]{};
    Move counter_moves[32][90]{};
    Move pv_table[kMaxPly][kMaxPly]{};
    std::int32_t pv_length[kMaxPly]{};
    std::int32_t move_stack[kMaxPly]{};
    Move excluded_stack[kMaxPly]{};

    std::atomic<std::uint64_t> nodes{0};  // read by thread 0 while the others count
    std::int32_t seldepth = 0;
    std::int32_t root_depth = 0;
    std::int32_t chance_layers_used = 0;
    std::int32_t chance_layer_budget = 1;
    std::int32_t reveal_checks_used = 0;
    std::uint32_t time_check_counter = 0;  // wraps; never reset
    Move best_move = MOVE_NONE;
    Move iter_best_move = MOVE_NONE;
    std::int32_t best_score = -SCORE_INFINITE;
    std::int32_t iter_best_score = -SCORE_INFINITE;
    std::int32_t completed_depth = 0;
    std::vector<Move> pv;
    const InfoSink* info_sink = nullptr;  // thread 0 only

    double wp_scale = 300.0;
    double wp_low = 0.0;
    double wp_high = 1.0;
    bool net_ready = false;
    EvalStack eval;  // accumulators, acc_state and ply_deltas
    std::vector<double> wp_table;
    double wp_table_scale = -1.0;

    // A fresh block of `owner`'s with index `index`, its histories zeroed.
    SearchThread(SearcherState& owner, int index);
    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;

    // Zeroes the histories, killers and counter moves.
    void clear_history();
};

class Searcher {
  public:
    // One thread and a zeroed table of `megabytes`; throws std::bad_alloc when the table
    // cannot be had.
    explicit Searcher(std::uint64_t megabytes);
    ~Searcher();
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // A zeroed table of the new size. On std::bad_alloc the old table stays.
    void resize_table(std::uint64_t megabytes);
    // `n` fresh thread blocks (at least one). On std::bad_alloc the old blocks stay.
    void set_threads(std::uint32_t n);
    // Zeroes every block's histories, killers and counter moves and the whole table.
    void clear();

    // Searches `pos` within `limits`, reporting lines to `sink`; see the driver.
    SearchResult go(const Position& pos, const Limits& limits, const InfoSink& sink,
                    bool reset_stop);

    SearcherState& state() { return *state_; }
    const SearcherState& state() const { return *state_; }

  private:
    std::unique_ptr<SearcherState> state_;
};

}  // namespace JQ_TIER_NS
}  // namespace jq
