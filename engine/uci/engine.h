#pragma once

#include <atomic>
#include <istream>
#include <string>
#include <thread>
#include <vector>

#include "engine/position/position.h"
#include "engine/search/driver.h"
#include "engine/search/searcher.h"

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr char DEFAULT_NET_FILE[] = "dravonix-20261030.nnue";

// The positions of the bench command, in its order.
extern const std::vector<std::string> BENCH_FENS;

// The front end's engine object, one per process: the game position, the searcher with its
// search thread, and the net settings.
class Engine {
  public:
    // The start position, a searcher of 64 MB and no net.
    Engine();
    // Stops and joins a running search first.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Loads the default net from beside the executable or the working folder; when it cannot,
    // records and prints why and leaves the engine without a net.
    void load_default_net();

    // Makes the named net the engine's net: "" or "<empty>" unloads it; otherwise the name is
    // resolved with find_net_file and loaded. A failure leaves no net and prints why.
    void set_eval_file(const std::string& name);

    // True when a search must be refused because no net is active; prints the refusal line.
    bool require_net() const;

    // position startpos | fen <fields> [moves <tokens>]: all or nothing, at most one error line.
    void cmd_position(std::istream& args);
    // The board diagram and FEN of the d command, ending with a line end.
    std::string cmd_display() const;
    // "moves" and the legal moves of the position.
    std::string cmd_moves() const;

    // bench [depth]: each of `fens` searched to the depth (7, at least 1), then the totals.
    void cmd_bench(std::istream& args, const std::vector<std::string>& fens = BENCH_FENS);
    // go [limits]: starts a search of the position on the search thread, or counts perft.
    void cmd_go(std::istream& args);
    // setoption name <name> [value <value>]
    void cmd_setoption(std::istream& args);
    // A ponder search becomes an ordinary timed one; before it has started, it starts so.
    void ponderhit();
    // Sets the stop flag and joins the search thread, when one runs.
    void stop_and_join();

    Position position;
    Searcher searcher{64};
    std::thread search_thread;
    // Set by stop_and_join: ends the hold of a ponder or infinite search's bestmove.
    std::atomic<bool> stop_requested{false};
    std::string eval_file;          // the EvalFile value of the active net, as the user gave it
    std::string net_type = "auto";  // the kind of net an EvalFile load must give; any for auto
    std::string net_failure;        // why the default net is not in use; empty when none
    bool first_isready = true;
};

}  // namespace JQ_TIER_NS
}  // namespace jq
