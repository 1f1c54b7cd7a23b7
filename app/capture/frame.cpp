#include "app/capture/frame.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tv {

bool frame_looks_empty(std::span<const std::uint8_t> pixels, std::uint32_t width,
                       std::uint32_t height) {
    if (width == 0 || height == 0 || pixels.empty()) return true;
    // Index arithmetic in unsigned 32 bits, as the samples are defined.
    std::uint32_t last_row = width * (height - 1);
    std::array<std::uint32_t, 5> samples = {0, width - 1, last_row, last_row + width - 1,
                                            width * (height / 2) + width / 2};
    for (std::uint32_t index : samples) {
        std::uint64_t at = std::uint64_t(index) * 4;
        if (at + 4 > pixels.size()) continue;
        std::uint32_t word;
        std::memcpy(&word, pixels.data() + at, 4);
        if (word != 0) return false;
    }
    return true;
}

Frame crop_rgba(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                std::int64_t x, std::int64_t y, std::uint32_t w, std::uint32_t h) {
    std::uint32_t x0 = std::uint32_t(std::clamp<std::int64_t>(x, 0, width));
    std::uint32_t y0 = std::uint32_t(std::clamp<std::int64_t>(y, 0, height));
    std::uint32_t cw = std::min(width - x0, w);
    std::uint32_t ch = std::min(height - y0, h);
    if (cw == 0 || ch == 0) return {};
    Frame crop{cw, ch, std::vector<std::uint8_t>(std::size_t(cw) * ch * 4)};
    std::size_t row_bytes = std::size_t(cw) * 4;
    for (std::uint32_t row = 0; row < ch; ++row) {
        std::memcpy(crop.pixels.data() + row * row_bytes,
                    pixels.data() + (std::size_t(y0 + row) * width + x0) * 4, row_bytes);
    }
    return crop;
}

}  // namespace tv
