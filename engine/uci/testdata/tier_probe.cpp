// A tier build that reports its own static initialisation and main entry, so that a test can
// see which tiers' code runs in the executable.

#include <cstdio>
#include <string>
#include <vector>

#define JQ_CONCAT_(a, b) a##b
#define JQ_CONCAT(a, b) JQ_CONCAT_(a, b)

namespace jq {
inline namespace JQ_TIER_NS {
namespace {

// Library template code instantiated in every tier under the same name.
std::vector<std::string> initialised;

struct Announce {
    Announce() {
        initialised.push_back(JQ_TIER_NAME);
        std::printf("init %s\n", JQ_TIER_NAME);
    }
} announce;

}  // namespace
}  // namespace JQ_TIER_NS
}  // namespace jq

extern "C" int JQ_CONCAT(jq_tier_main_, JQ_TIER_NS)(int, char**) {
    std::printf("main %s, initialised %zu\n", JQ_TIER_NAME, jq::initialised.size());
    return 0;
}
