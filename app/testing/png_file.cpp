#include "app/testing/png_file.h"

// Static, so that the decoder of the program under test may be linked beside it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace tv::testdata {

namespace {

std::optional<RgbaImage> adopt(unsigned char* data, int width, int height) {
    if (!data) return std::nullopt;
    RgbaImage image{std::uint32_t(width), std::uint32_t(height),
                    std::vector<std::uint8_t>(data, data + std::size_t(width) * height * 4)};
    stbi_image_free(data);
    return image;
}

}  // namespace

std::optional<RgbaImage> read_png(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    return adopt(data, width, height);
}

std::optional<RgbaImage> decode_png(const std::vector<std::uint8_t>& file) {
    int width = 0, height = 0, channels = 0;
    unsigned char* data =
        stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &channels, 4);
    return adopt(data, width, height);
}

}  // namespace tv::testdata
