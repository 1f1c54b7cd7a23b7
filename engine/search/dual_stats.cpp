#include "engine/search/dual_stats.h"

#include <cstdio>

#include "engine/net/net_load.h"

namespace jq {
inline namespace JQ_TIER_NS {

void append_dual_stats(const char* path, const DualStats& stats) {
    if (!path || (stats.big == 0 && stats.small == 0)) return;
    if (std::FILE* f = open_utf8(path, "ab")) {
        std::fprintf(f, "%llu %llu %llu\n", static_cast<unsigned long long>(stats.big),
                     static_cast<unsigned long long>(stats.small),
                     static_cast<unsigned long long>(stats.small_rejected));
        std::fclose(f);
    }
}

}  // namespace JQ_TIER_NS
}  // namespace jq
