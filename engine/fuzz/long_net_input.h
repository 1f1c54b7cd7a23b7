#pragma once

// Compressed net inputs that only cost time.

#include <cstddef>
#include <cstdint>

#include "engine/net/net_compressed.h"

// A compressed net whose stated image is larger than the narrowest net's (216,488 bytes) but within
// the limit takes the same paths as the narrowest one, only longer; it is left out so that each
// input stays short. Sizes beyond the limit are still fed to the decoder, which must refuse them.
inline bool needlessly_long(const std::uint8_t* data, std::size_t size) {
    if (size < jq::kContainerHeaderBytes || !jq::is_compressed_net(data, size)) return false;
    const std::uint32_t stated = std::uint32_t(data[8]) | std::uint32_t(data[9]) << 8 |
                                 std::uint32_t(data[10]) << 16 | std::uint32_t(data[11]) << 24;
    return stated > 262144 && stated <= jq::kMaxDecodedBytes;
}
