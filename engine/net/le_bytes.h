#pragma once

// Little-endian integers in byte buffers.

#include <cstdint>
#include <cstring>

namespace jq {
inline namespace JQ_TIER_NS {

inline std::uint32_t load_u32le(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline void store_u32le(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

inline void store_u16le(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

inline bool has_prefix(const std::uint8_t* p, std::size_t size, const char* magic) {
    std::size_t n = std::strlen(magic);
    return size >= n && std::memcmp(p, magic, n) == 0;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
