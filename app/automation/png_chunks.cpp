#include "app/automation/png_chunks.h"

#include <cstring>

namespace tv {

namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kHeaderBytes = 8;  // length and type
constexpr std::size_t kCrcBytes = 4;

std::uint32_t big_endian_32(const std::uint8_t* at) {
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
           at[3];
}

bool has_type(const std::uint8_t* chunk, const char* type) {
    return std::memcmp(chunk + 4, type, 4) == 0;
}

}  // namespace

Result<std::vector<std::uint8_t>> png_for_decoder(std::span<const std::uint8_t> png) {
    std::vector<std::uint8_t> kept;
    kept.reserve(png.size());
    std::size_t at = std::min(kSignatureBytes, png.size());
    kept.insert(kept.end(), png.begin(), png.begin() + at);
    while (png.size() - at >= kHeaderBytes) {
        const std::uint8_t* chunk = png.data() + at;
        if (has_type(chunk, "IEND")) break;
        const std::uint64_t bytes = kHeaderBytes + std::uint64_t(big_endian_32(chunk)) + kCrcBytes;
        if (bytes > png.size() - at) return AppError::automation(kPngChunkPastEnd);
        if (bytes != kHeaderBytes + kCrcBytes || !has_type(chunk, "IDAT"))
            kept.insert(kept.end(), chunk, chunk + bytes);
        at += bytes;
    }
    kept.insert(kept.end(), png.begin() + at, png.end());
    return kept;
}

}  // namespace tv
