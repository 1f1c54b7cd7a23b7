// A captured image and what every user of one shares: cutting a rectangle out of it and the
// test for a blank capture.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tv {

// RGBA, rows top to bottom with nothing between them; pixel (x, y) at byte (y × width + x) × 4.
// Pixel (0, 0) is the top-left corner of the window's screen rectangle.
struct Frame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// Frames are never changed once made; holders share them.
using SharedFrame = std::shared_ptr<const Frame>;

// True when the size or the buffer is empty, or the five sample words (the corners and the
// centre, whole 32-bit words; a word past the buffer counts as zero) are all zero.
bool frame_looks_empty(std::span<const std::uint8_t> pixels, std::uint32_t width,
                       std::uint32_t height);

// The w × h rectangle at (x, y): the origin clamped into the frame, the size cut at the far
// edges only; 0 × 0 when nothing is left. `pixels` holds width × height × 4 bytes.
Frame crop_rgba(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                std::int64_t x, std::int64_t y, std::uint32_t w, std::uint32_t h);

}  // namespace tv
