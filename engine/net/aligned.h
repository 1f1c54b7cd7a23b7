#pragma once

#include <cstddef>

namespace jq {
inline namespace JQ_TIER_NS {

// A zero-filled buffer of at least `size` bytes, or null when it cannot be had. Buffers above
// 512 KiB - 1 are 2 MiB aligned so the kernel can back them with huge pages, smaller ones 64-byte
// aligned for the vector loads. Release with std::free.
void* alloc_aligned_zeroed(std::size_t size);

}  // namespace JQ_TIER_NS
}  // namespace jq
