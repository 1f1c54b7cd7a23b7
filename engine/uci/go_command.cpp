// The go command: its limits, the search thread and its one bestmove line, and ponderhit.

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "engine/position/move_token.h"
#include "engine/position/perft.h"
#include "engine/search/arith.h"
#include "engine/uci/engine.h"
#include "engine/uci/output.h"

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

// What a go line asks for; an unreadable number is 0 and ends the reading.
struct GoRequest {
    Limits limits;
    int perft_depth = 0;
    bool has_searchmoves = false;
    std::vector<std::string> move_texts;
};

template <typename T>
bool read_number(std::istream& args, T& field) {
    if (args >> field) return true;
    field = 0;
    return false;
}

GoRequest parse_go(std::istream& args) {
    GoRequest r;
    Limits& l = r.limits;
    std::int64_t nodes = 0;
    for (std::string token; args >> token;) {
        std::int32_t* field = token == "depth"       ? &l.depth
                              : token == "wtime"     ? &l.time[RED]
                              : token == "btime"     ? &l.time[BLACK]
                              : token == "winc"      ? &l.inc[RED]
                              : token == "binc"      ? &l.inc[BLACK]
                              : token == "movestogo" ? &l.movestogo
                              : token == "movetime"  ? &l.movetime
                              : token == "mate"      ? &l.mate
                              : token == "perft"     ? &r.perft_depth
                                                     : nullptr;
        if (field) {
            if (!read_number(args, *field)) break;
        } else if (token == "nodes") {
            const bool read = read_number(args, nodes);
            l.nodes = std::uint64_t(std::max<std::int64_t>(nodes, 0));  // a negative count: none
            if (!read) break;
        } else if (token == "infinite") {
            l.infinite = true;
        } else if (token == "ponder") {
            l.ponder = true;
        } else if (token == "searchmoves") {
            r.has_searchmoves = true;
            for (std::string text; args >> text;) r.move_texts.push_back(text);
        }
    }
    return r;
}

// The legal moves the texts name, each once, in the order given.
std::vector<Move> legal_searchmoves(const Position& pos, const std::vector<std::string>& texts) {
    Move legal[MAX_MOVES];
    const int n = pos.legal_moves(legal);
    std::vector<Move> moves;
    for (const std::string& text : texts) {
        const Move code = text.size() == 4 ? coordinate_move(text) : MOVE_NONE;
        const Move* hit = std::find(legal, legal + n, code);
        if (hit != legal + n && std::find(moves.begin(), moves.end(), code) == moves.end())
            moves.push_back(code);
    }
    return moves;
}

// Every search's lines, written as they come.
const InfoSink& info_callable() {
    static const InfoSink sink = [](const std::string& line) { uci_println(line); };
    return sink;
}

// A ponder search keeps its move until ponderhit or stop, an infinite one until stop, also when
// the search itself has ended.
void hold_bestmove(const Engine& engine, bool infinite) {
    const SearcherState& state = engine.searcher.state();
    while (!engine.stop_requested.load() && (infinite || state.pondering.load()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void run_go_thread(Engine& engine, Position pos, Limits limits) {
    try {
        const SearchResult result = engine.searcher.go(pos, limits, info_callable(), false);
        hold_bestmove(engine, limits.infinite);
        if (result.best_move == MOVE_NONE) return uci_println("bestmove 0000");
        std::string line = "bestmove " + move_to_uci(result.best_move);
        if (result.pv.size() >= 2) line += " ponder " + move_to_uci(result.pv[1]);
        uci_println(line);
    } catch (const std::exception& e) {
        uci_println(std::string("info string search failed: ") + e.what());
        uci_println("bestmove 0000");
    }
}

}  // namespace

void Engine::cmd_go(std::istream& args) {
    GoRequest request = parse_go(args);
    stop_and_join();
    Position copy = position;
    if (request.perft_depth > 0)
        return uci_println("Nodes searched: " + std::to_string(copy.perft(request.perft_depth)));
    if (require_net()) return uci_println("bestmove (none)");
    if (request.has_searchmoves) {
        request.limits.searchmoves = legal_searchmoves(copy, request.move_texts);
        if (request.limits.searchmoves.empty()) {
            uci_println("info string no legal moves in searchmoves");
            return uci_println("bestmove 0000");
        }
    }
    SearcherState& state = searcher.state();
    stop_requested.store(false);
    state.stop.exchange(false);
    state.pondering.exchange(false);
    state.ponder_requested.exchange(request.limits.ponder);
    state.ponderhit_pending.exchange(false);
    state.ponder_elapsed_ms.exchange(0);
    for (auto& block : state.threads) block->nodes.exchange(0);
    search_thread =
        std::thread(run_go_thread, std::ref(*this), std::move(copy), std::move(request.limits));
}

void Engine::ponderhit() {
    SearcherState& state = searcher.state();
    const std::lock_guard<std::mutex> lock(state.ponder_mutex);
    if (state.pondering.load()) {
        state.ponder_elapsed_ms.store((monotonic_ns() - state.start_time_ns) / 1000000);
        state.pondering.store(false);
    } else if (state.ponder_requested.exchange(false)) {
        state.ponderhit_pending.store(true);
    }
}

}  // namespace JQ_TIER_NS
}  // namespace jq
