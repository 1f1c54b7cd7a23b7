// Reading JPEG files that the program under test wrote.
#pragma once

#include <cstdint>
#include <vector>

namespace tv::testdata {

struct DecodedJpeg {
    std::uint32_t width = 0, height = 0;
    int components = 0;
    std::vector<std::uint8_t> rgb;  // `components` bytes per pixel, rows top to bottom
};

DecodedJpeg decode_jpeg(const std::vector<std::uint8_t>& file);

}  // namespace tv::testdata
