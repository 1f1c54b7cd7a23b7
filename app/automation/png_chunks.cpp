#include "app/automation/png_chunks.h"

#include <cstring>

namespace tv {

namespace {

constexpr std::size_t kSignatureBytes = 8;
// Length, type and CRC around a chunk's data.
constexpr std::size_t kChunkFrameBytes = 12;

std::uint32_t big_endian_32(const std::uint8_t* at) {
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
           at[3];
}

bool is_empty_idat(const std::uint8_t* chunk) {
    return big_endian_32(chunk) == 0 && std::memcmp(chunk + 4, "IDAT", 4) == 0;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> without_empty_idat(std::span<const std::uint8_t> png) {
    std::optional<std::vector<std::uint8_t>> kept;
    std::size_t at = kSignatureBytes, copied = 0;
    while (png.size() >= kChunkFrameBytes && at <= png.size() - kChunkFrameBytes) {
        std::uint64_t length = big_endian_32(png.data() + at);
        if (length > png.size() - kChunkFrameBytes - at) break;
        if (is_empty_idat(png.data() + at)) {
            if (!kept) kept.emplace();
            kept->insert(kept->end(), png.begin() + copied, png.begin() + at);
            copied = at + kChunkFrameBytes;
        }
        at += kChunkFrameBytes + length;
    }
    if (kept) kept->insert(kept->end(), png.begin() + copied, png.end());
    return kept;
}

}  // namespace tv
