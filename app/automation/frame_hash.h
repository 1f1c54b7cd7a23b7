// The hash that tells whether a window shows what it showed at the last matching request.
#pragma once

#include <cstdint>
#include <vector>

#include "app/automation/grey_image.h"
#include "app/capture/frame.h"

namespace tv {

// Shrinks a grey image to new_width × new_height (each at least 1) by a separable triangle
// filter, edges clamped, in fixed point: the same bytes on every machine.
std::vector<std::uint8_t> triangle_thumbnail(const GreyImage& grey, std::uint32_t new_width,
                                             std::uint32_t new_height);

// FNV-1a 64 of the frame's grey thumbnail, a quarter of each side (at least 1).
std::uint64_t frame_hash(const GreyImage& grey);
std::uint64_t frame_hash(const Frame& frame);

}  // namespace tv
