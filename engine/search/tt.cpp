#include "engine/search/tt.h"

#include <sys/mman.h>

#include <bit>
#include <cstdlib>
#include <memory>

namespace jq {
inline namespace JQ_TIER_NS {

TTSize tt_size(std::uint64_t megabytes) {
    constexpr std::uint64_t kBucket = 64, kHuge = std::uint64_t{2} << 20;
    const std::uint64_t bytes = megabytes > (UINT64_MAX >> 20) ? UINT64_MAX : megabytes << 20;
    const std::uint64_t buckets = bytes <= 31 ? 1 : std::bit_floor(bytes / kBucket);
    const std::uint64_t table = buckets * kBucket;
    const std::uint64_t alignment = table > 524287 ? kHuge : kBucket;
    return {buckets, (table + alignment - 1) / alignment * alignment, alignment};
}

TTEntry* tt_allocate(const TTSize& size) {
    void* memory = std::aligned_alloc(size.alignment, size.bytes);
    if (!memory) return nullptr;
    // Large tables ask for huge pages: a probe then rarely misses the address translation cache.
    if (size.alignment > 64) madvise(memory, size.bytes, MADV_HUGEPAGE);
    TTEntry* entries = static_cast<TTEntry*>(memory);
    std::uninitialized_value_construct_n(entries, size.bytes / sizeof(TTEntry));
    return entries;
}

void tt_release(TTEntry* entries) {
    std::free(entries);
}

void tt_zero(TTable& table) {
    for (std::uint64_t i = 0; i < table.bucket_count * 4; ++i) {
        table.entries[i].check.store(0, std::memory_order_relaxed);
        table.entries[i].data.store(0, std::memory_order_relaxed);
    }
}

}  // namespace JQ_TIER_NS
}  // namespace jq
