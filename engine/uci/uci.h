#pragma once

#include <string>

namespace jq {
inline namespace JQ_TIER_NS {

class Engine;

enum class Next { Continue, Quit };

// Runs one command line of the loop; tells whether the run goes on.
Next execute(Engine& engine, const std::string& line);

// The engine's run: banner, start position and default net, then the command given on the command
// line or the commands read from standard input, until quit or the end of input. Returns 0.
int engine_main(int argc, char** argv);

}  // namespace JQ_TIER_NS
}  // namespace jq
