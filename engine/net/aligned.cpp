#include "engine/net/aligned.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace jq {
inline namespace JQ_TIER_NS {

void* alloc_aligned_zeroed(std::size_t size) {
    const std::size_t alignment = size > 524287 ? std::size_t{2} << 20 : 64;
    if (size == 0) size = 1;
    if (size > SIZE_MAX - (alignment - 1)) return nullptr;  // rounding up would wrap
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    void* p = std::aligned_alloc(alignment, rounded);
    if (!p) return nullptr;
    // Asked before the pages are first touched, so that the zeroing faults them in as huge ones.
    if (alignment > 64) madvise(p, rounded, MADV_HUGEPAGE);
    std::memset(p, 0, rounded);
    return p;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
