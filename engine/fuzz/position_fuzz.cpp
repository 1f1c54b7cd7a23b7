// "position ..." lines as a GUI sends them: a FEN or startpos, then move tokens with identity
// suffixes and history moves, each refused or played without harm to the engine.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "engine/uci/engine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout);  // the refusals' lines
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static jq::Engine engine;
    std::istringstream args(std::string(reinterpret_cast<const char*>(data), size));
    engine.cmd_position(args);
    return 0;
}
