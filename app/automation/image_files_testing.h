// Image files for the matching tests, written by the tests themselves: grey pictures encoded as
// RGB PNG, JPEG or BMP. The encoder's body is compiled in image_decode_test.cpp.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include <stb/stb_image_write.h>

#include "app/automation/grey_image.h"

namespace tv::testdata {

enum class ImageFormat { Png, Jpeg, Bmp };

inline std::string encode_image(const GreyImage& image, ImageFormat format) {
    std::string rgb;
    for (std::uint8_t v : image.pixels) rgb.append(3, char(v));
    std::string out;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
    };
    int w = int(image.width), h = int(image.height);
    switch (format) {
        case ImageFormat::Png:
            stbi_write_png_to_func(append, &out, w, h, 3, rgb.data(), w * 3);
            break;
        case ImageFormat::Jpeg:
            stbi_write_jpg_to_func(append, &out, w, h, 3, rgb.data(), 95);
            break;
        case ImageFormat::Bmp:
            stbi_write_bmp_to_func(append, &out, w, h, 3, rgb.data());
            break;
    }
    return out;
}

inline void write_file(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

}  // namespace tv::testdata
