// The fake game client's 32 × 32 icon: the top half opaque, the bottom half with alpha rising
// from 0 along the row, so that partial alpha shows; and the legacy form's mask.
#pragma once

#include <cstdint>

namespace tv::fake_client {

constexpr int kIconSide = 32;

// ARGB of pixel (x, y).
constexpr std::uint32_t icon_pixel(int x, int y) {
    std::uint32_t alpha = y < 16 ? 255u : std::uint32_t(x * 8);
    return alpha << 24 | std::uint32_t(x * 8) << 16 | std::uint32_t(y * 8) << 8 | 0x80u;
}

// The legacy icon's mask: set (opaque) on a checkerboard of 4-pixel squares.
constexpr bool icon_mask_bit(int x, int y) {
    return ((x / 4) + (y / 4)) % 2 == 0;
}

}  // namespace tv::fake_client
