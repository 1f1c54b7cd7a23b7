// The main entry of one tier build: the only symbol of the build that the process entry calls.

#include <iostream>

#include "engine/uci/uci.h"

#define JQ_CONCAT_(a, b) a##b
#define JQ_CONCAT(a, b) JQ_CONCAT_(a, b)

extern "C" int JQ_CONCAT(jq_tier_main_, JQ_TIER_NS)(int argc, char** argv) {
    // Replies are flushed line by line; the stream library alone needs to buffer them.
    std::ios::sync_with_stdio(false);
    jq::engine_main(argc, argv);
    return 0;
}
