// Frames from the server's pixels.
#pragma once

#include "app/capture/frame.h"
#include "app/platform/pixel_image.h"

namespace tv {

// Rows stored tight, channels taken by the visual's masks; alpha 255 below depth 32 (the
// server leaves the fourth byte 0 at depth 24). Empty for a layout it cannot read.
Frame frame_from_image(const platform::PixelImage& image);

}  // namespace tv
