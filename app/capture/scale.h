// Scaling frames down for thumbnails.
#pragma once

#include <cstdint>

#include "app/capture/frame.h"

namespace tv {

// The frame resampled to width × height (both at least 1) with a triangle filter, edges clamped,
// every channel alike.
Frame scale_rgba_triangle(const Frame& frame, std::uint32_t width, std::uint32_t height);

}  // namespace tv
