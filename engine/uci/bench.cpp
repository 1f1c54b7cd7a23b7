// The bench command: fixed searches whose node counts are the search's signature and whose speed
// is the engine's figure.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/position/perft.h"
#include "engine/search/arith.h"
#include "engine/uci/engine.h"
#include "engine/uci/output.h"

namespace jq {
inline namespace JQ_TIER_NS {

const std::vector<std::string> BENCH_FENS = {
    START_FEN,
    "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/4P4/X1X3X1X/1X5X1/9/XXXXKXXXX b R2A2C2P4N2B2r2a2c2p5n2b2 1 1",
    "r1xxkxxxx/9/1x5c1/x1x1x1x1x/9/9/X1X1X1X1X/1C5X1/9/XXXXKXXXX w R2A2C1P5N2B2r1a2c1p5n2b2 2 2",
    "2xakxxxx/4r4/1x5c1/x1x1x1x1p/9/2P6/X3X1X1X/1C5X1/9/XXXXKXXXX w R2A2C1P4N2B2r1a1c1p4n2b2 0 4",
    "4k4/9/9/9/9/9/9/9/4A4/3RK4 w - 0 1",
    "3ak4/4a4/9/9/9/9/9/9/9/3RK4 w - 0 1",
};

void Engine::cmd_bench(std::istream& args, const std::vector<std::string>& fens) {
    int depth = 7;
    if (std::string token; args >> token) depth = std::atoi(token.c_str());
    depth = std::max(depth, 1);  // no limit would never end on the command thread
    stop_and_join();
    if (require_net()) return;
    const std::int64_t start = monotonic_ns();
    searcher.clear();
    Limits limits;
    limits.depth = depth;
    std::uint64_t total = 0;
    for (const std::string& fen : fens) {
        Position pos;
        std::string reason;
        const bool read = pos.set_fen(fen, &reason);
        pos.finish_setup();
        if (!read) {
            uci_println("info string ERROR bench: invalid FEN skipped (" + reason + "): " + fen);
            continue;
        }
        const SearchResult r = searcher.go(
            pos, limits, [](const std::string&) {}, true);
        total += r.nodes;
        uci_println("bench " + fen + " -> " + move_to_uci(r.best_move) + " score " +
                    std::to_string(r.score) + " nodes " + std::to_string(r.nodes));
    }
    const std::uint64_t ms = std::uint64_t((monotonic_ns() - start) / 1000000);
    uci_println("Nodes searched: " + std::to_string(total));
    uci_println("Nodes/second  : " + std::to_string(total * 1000 / std::max<std::uint64_t>(ms, 1)));
    uci_println("Time (ms)     : " + std::to_string(ms));
}

}  // namespace JQ_TIER_NS
}  // namespace jq
