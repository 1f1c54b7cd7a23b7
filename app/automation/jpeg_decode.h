// JPEG images read by libjpeg-turbo, which survives malformed files that the single-file decoder
// does not (a Huffman table longer than 256 codes overruns its tables).
#pragma once

#include <cstdint>
#include <span>

#include "app/automation/image_decode.h"

namespace tv {

// Grey stays grey (1 channel), colour becomes RGB (3); the error's message is the decoder's
// text, or "图片尺寸过大" past the image limits. At most 500 scans are read.
Result<DecodedImage> decode_jpeg(std::span<const std::uint8_t> data);

}  // namespace tv
