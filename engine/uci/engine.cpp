#include "engine/uci/engine.h"

#include "engine/net/net_active.h"
#include "engine/net/net_load.h"
#include "engine/uci/output.h"

namespace jq {
inline namespace JQ_TIER_NS {

Engine::Engine() {
    position.set_fen(START_FEN, nullptr);
    position.finish_setup();
}

Engine::~Engine() {
    stop_and_join();
}

void Engine::stop_and_join() {
    if (!search_thread.joinable()) return;
    stop_requested.store(true);
    searcher.state().stop.exchange(true);
    search_thread.join();
}

void Engine::load_default_net() {
    eval_file = DEFAULT_NET_FILE;
    std::string looked_in, error;
    const std::string path = find_net_file(eval_file, &looked_in);
    if (path.empty()) {
        net_failure = "default net " + eval_file + " not found (looked in " + looked_in + ")";
    } else if (!load_net(path, &error)) {
        net_failure = "default net " + path + " failed to load: " + error;
    }
    if (net_failure.empty()) return;
    eval_file.clear();
    uci_println("info string ERROR " + net_failure +
                "; set EvalFile to a net file; search refused until a net is loaded");
}

}  // namespace JQ_TIER_NS
}  // namespace jq
