// Reading the fake game client's PNG dumps back in the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tv::testdata {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, rows top to bottom
};

// The file as RGBA; nullopt when it cannot be read.
std::optional<RgbaImage> read_png(const std::string& path);
// The same for a PNG file held in memory.
std::optional<RgbaImage> decode_png(const std::vector<std::uint8_t>& file);

}  // namespace tv::testdata
