// The main entry of one tier build: the only symbol of the build that the process entry calls.

#include <iostream>

#include "engine/uci/uci.h"

#define JQ_CONCAT_(a, b) a##b
#define JQ_CONCAT(a, b) JQ_CONCAT_(a, b)

extern "C" int JQ_CONCAT(jq_tier_main_, JQ_TIER_NS)(int argc, char** argv) {
    // Replies are flushed line by line under the output lock; the stream library alone needs
    // to buffer them. Untied, a read of a command no longer flushes the output from the reading
    // thread while a search thread writes it, which could send a line twice.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    jq::engine_main(argc, argv);
    return 0;
}
