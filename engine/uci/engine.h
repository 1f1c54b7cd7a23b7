#pragma once

#include <string>

namespace jq::inline JQ_TIER_NS {

// The front end's engine object, one per process.
class Engine {
public:
    // Makes the named net the engine's net: "" or "<empty>" unloads it; otherwise the name is
    // resolved with find_net_file and loaded. A failure leaves no net and prints why.
    void set_eval_file(const std::string& name);

    // True when a search must be refused because no net is active; prints the refusal line.
    bool require_net() const;

    std::string eval_file;    // the EvalFile value of the active net, as the user gave it
    std::string net_failure;  // why the default net is not in use; empty when none
};

}  // namespace jq::inline JQ_TIER_NS
