#pragma once

// Commands outside the UCI protocol: evaluation probes, move-tree counts, exchange values, a timing
// of the net code and net file conversion. Each answers in one line and leaves a running search
// alone.

#include <istream>

#include "engine/uci/engine.h"

namespace jq {
inline namespace JQ_TIER_NS {

void cmd_qnneval(Engine& engine, std::istream& args);
void cmd_eval(Engine& engine, std::istream& args);
void cmd_dualstats(Engine& engine, std::istream& args);
void cmd_dualeval(Engine& engine, std::istream& args);
void cmd_perft(Engine& engine, std::istream& args);
void cmd_perftc(Engine& engine, std::istream& args);
void cmd_see(Engine& engine, std::istream& args);
void cmd_nnbench(Engine& engine, std::istream& args);
void cmd_exportnet(Engine& engine, std::istream& args);
void cmd_decodenet(Engine& engine, std::istream& args);

}  // namespace JQ_TIER_NS
}  // namespace jq
