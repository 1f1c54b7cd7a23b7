// JPEG files of frames.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/shell/app_error.h"

namespace tv {

// A JPEG file of the RGBA pixels (exactly width × height × 4 bytes) at quality 70, alpha
// dropped; Screenshot "编码JPEG失败: " + the encoder's text when it refuses the image.
Result<std::vector<std::uint8_t>> encode_jpeg(std::span<const std::uint8_t> pixels,
                                              std::uint32_t width, std::uint32_t height);

}  // namespace tv
