// The setoption command: the announced options, qnnscale and the tuning parameters.

#include <algorithm>
#include <cctype>
#include <exception>
#include <string>

#include "engine/eval/scale.h"
#include "engine/net/net_active.h"
#include "engine/net/net_format.h"
#include "engine/net/net_load.h"
#include "engine/position/position.h"
#include "engine/search/arith.h"
#include "engine/search/params.h"
#include "engine/uci/engine.h"
#include "engine/uci/output.h"

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The chase rule a value names, or -1.
int chase_rule_named(const std::string& value) {
    const std::string v = lower(value);
    if (v == "0" || v == "none") return 0;
    if (v == "1" || v == "default" || v == "github") return 1;
    if (v == "2" || v == "skyrule" || v == "skyrule_jieqi") return 2;
    return -1;
}

void set_eval_file_option(Engine& engine, const std::string& value) {
    const std::string prev = engine.eval_file;
    const std::string active = prev.empty() ? "<none>" : prev;
    engine.eval_file = value;
    if (value.empty() || value == "<empty>") {
        qnn_net.net_loaded = false;
        return;
    }
    if (value == "<embedded>") {
        uci_println("info string EvalFile load failed: no embedded net in this build");
        return engine.set_eval_file(prev);
    }
    std::string looked_in, error;
    const std::string path = find_net_file(value, &looked_in);
    if (path.empty()) {
        uci_println("info string ERROR EvalFile " + value + " not found (looked in " + looked_in +
                    "); active net stays " + active);
        engine.eval_file = prev;
        return;
    }
    if (!load_net(path, &error)) {
        uci_println("info string EvalFile load failed: " + error);
        uci_println("info string ERROR EvalFile " + value +
                    " refused (unknown, damaged or unsupported net); active net stays " + active);
        return engine.set_eval_file(prev);
    }
    uci_println("info string EvalFile loaded " + value + (path != value ? " (" + path + ")" : ""));
    engine.net_failure.clear();
    if (qnn_net.net_info_valid) uci_println("info string net file " + net_load_summary());
    uci_println("info string net type " + describe_net());
}

// Applies one well-formed option; throws what a value or an allocation refuses.
void apply_option(Engine& engine, const std::string& name, const std::string& value) {
    const std::string key = lower(name);
    if (key == "hash") {
        engine.searcher.resize_table(std::uint64_t(std::clamp(std::stoi(value), 1, 16384)));
    } else if (key == "threads") {
        engine.searcher.set_threads(std::uint32_t(std::clamp(std::stoi(value), 1, 256)));
    } else if (key == "clear hash") {
        engine.searcher.clear();
    } else if (key == "chasingrule" || key == "chaserule") {
        const int rule = chase_rule_named(value);
        if (rule < 0) {
            return uci_println("info string invalid ChaseRule " + value +
                               " (use none, default, or skyrule)");
        }
        chase_rule = rule;
        engine.searcher.clear();
    } else if (key == "qnnscale") {
        QnnScale = std::stoi(value);
        engine.searcher.clear();
    } else if (key == "evalfile") {
        set_eval_file_option(engine, value);
        engine.searcher.clear();
    } else if (const TuningOption* option = find_tuning_option(key)) {
        set_tuning_option(*option, std::stoi(value));
        init_lmr_table();
        engine.searcher.clear();
    } else {
        uci_println("info string unknown option " + name);
    }
}

}  // namespace

void Engine::cmd_setoption(std::istream& args) {
    std::string token;
    if (!(args >> token) || lower(token) != "name")
        return uci_println("info string invalid setoption command");
    std::string name, value;
    bool in_value = false;
    while (args >> token) {
        if (!in_value && token == "value") {
            in_value = true;
            continue;
        }
        std::string& part = in_value ? value : name;
        part += part.empty() ? token : " " + token;
    }
    stop_and_join();
    try {
        apply_option(*this, name, value);
    } catch (const std::exception& e) {
        uci_println("info string invalid value for option " + name + ": " + e.what());
    }
}

}  // namespace JQ_TIER_NS
}  // namespace jq
