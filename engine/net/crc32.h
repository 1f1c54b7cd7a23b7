#pragma once

// CRC-32 of IEEE 802.3 (reflected, polynomial 0xEDB88320), which proves a decoded net image.

#include <cstddef>
#include <cstdint>

namespace jq {
inline namespace JQ_TIER_NS {

std::uint32_t crc32(const std::uint8_t* data, std::size_t size);

}  // namespace JQ_TIER_NS
}  // namespace jq
