// The size an image file declares in its header, read without decoding it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tv {

struct ImageSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// PNG (IHDR), BMP (its info header; a negative height counts by its magnitude) and JPEG (the
// first start-of-frame segment); none for data that is none of them or is cut short.
std::optional<ImageSize> read_image_size(std::span<const std::uint8_t> data);

}  // namespace tv
