#include "engine/net/net_active.h"
#include "engine/net/net_format.h"
#include "engine/net/net_load.h"
#include "engine/uci/engine.h"
#include "engine/uci/output.h"

namespace jq {
inline namespace JQ_TIER_NS {

void Engine::set_eval_file(const std::string& name) {
    if (name.empty() || name == "<empty>") {
        qnn_net.net_loaded = false;
        eval_file = name;
        return;
    }
    std::string reason;
    if (name == "<embedded>") {
        reason = "no embedded net in this build";
    } else if (std::string path = find_net_file(name); !path.empty()) {
        if (load_net(path, &reason)) {
            eval_file = name;
            return;
        }
    }
    eval_file.clear();
    qnn_net.net_loaded = false;
    uci_println("info string ERROR could not restore the previous net " + name + ": " + reason +
                " (no net loaded)");
}

bool Engine::require_net() const {
    if (qnn_net.net_loaded) return false;
    std::string line = "info string ERROR no evaluation net loaded";
    if (!net_failure.empty()) line += " (" + net_failure + ")";
    uci_println(line + "; set EvalFile; search refused");
    return true;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
