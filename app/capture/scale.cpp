#include "app/capture/scale.h"

// Static, so that no other library's copy of the resizer meets this one.
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace tv {

Frame scale_rgba_triangle(const Frame& frame, std::uint32_t width, std::uint32_t height) {
    Frame scaled{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    stbir_resize_uint8_generic(frame.pixels.data(), int(frame.width), int(frame.height), 0,
                               scaled.pixels.data(), int(width), int(height), 0, 4,
                               STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE,
                               STBIR_COLORSPACE_LINEAR, nullptr);
    return scaled;
}

}  // namespace tv
