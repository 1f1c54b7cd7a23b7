#pragma once

#include <cstdint>

namespace jq {
inline namespace JQ_TIER_NS {

// Counters of an evaluation that chooses between a big and a small net: evaluations by each net
// and small-net results it rejected. Read and zeroed by dualstats, appended to the DVX_DUALSTATS
// file at exit. This build evaluates with one net, which counts nothing here.
struct DualStats {
    std::uint64_t big = 0;
    std::uint64_t small = 0;
    std::uint64_t small_rejected = 0;
};

inline DualStats dual_stats;

// Appends "big small smallRejected" as one line to the file at the UTF-8 `path` when either net
// counted an evaluation. A null path, or a file that cannot be opened, writes nothing.
void append_dual_stats(const char* path, const DualStats& stats);

}  // namespace JQ_TIER_NS
}  // namespace jq
