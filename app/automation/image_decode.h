// PNG, JPEG and BMP images as the templates of the matching commands arrive: in memory (the format
// told by the data) or as files (the format told by the extension). Sizes are read first, so that
// a small file declaring a huge image is refused before any pixel is allocated.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/shell/app_error.h"

namespace tv {

// 8 bits per channel as decoded: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA; rows top to bottom.
struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 0;
    std::vector<std::uint8_t> pixels;
};

inline constexpr std::uint64_t kMaxImagePixels = 16'777'216;
inline constexpr std::uint64_t kMaxImageSide = 16'384;
inline constexpr const char* kImageTooLarge = "图片尺寸过大";

// The error's message is the decoder's description alone ("图片尺寸过大" past the limits), for the
// caller to put behind its own label.
Result<DecodedImage> decode_image(std::span<const std::uint8_t> data);
// The extension (.png, .jpg, .jpeg, .bmp, any case) names the only decoder tried.
Result<DecodedImage> decode_image_file(const std::string& path);

}  // namespace tv
