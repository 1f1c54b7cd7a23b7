#pragma once

// The compressed net containers "JQQNNL01" (LEB128 blocks) and "JQQNNZ01" (range coded), which
// decode to a raw image byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr char kLebNetMagic[] = "JQQNNL01";
inline constexpr char kRangeNetMagic[] = "JQQNNZ01";
inline constexpr std::size_t kContainerHeaderBytes = 16;  // magic, decoded size, CRC-32
inline constexpr std::uint32_t kMaxDecodedBytes = 1u << 30;

// True when `data` starts with one of the two container magics.
bool is_compressed_net(const std::uint8_t* data, std::size_t size);

// Decodes a container into `image` and checks its layout and CRC-32. On failure `image` holds
// partial data and `error` (when given) a "jqnz: " reason, the header check's, or
// "QNN: out of memory". The header is checked before the image is allocated.
bool decode_compressed_net(const std::uint8_t* data, std::size_t size,
                           std::vector<std::uint8_t>& image, std::string* error = nullptr);

}  // namespace JQ_TIER_NS
}  // namespace jq
