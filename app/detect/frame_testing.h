// Frames made in the detection tests: painted pixel by pixel or seeded at random.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>

#include "app/capture/frame.h"

namespace tv {

struct Colour {
    std::uint8_t red = 0, green = 0, blue = 0;
};

inline Frame paint_frame(std::uint32_t width, std::uint32_t height,
                         const std::function<Colour(std::uint32_t, std::uint32_t)>& colour) {
    Frame frame{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            Colour c = colour(x, y);
            std::uint8_t* p = &frame.pixels[(std::size_t(y) * width + x) * 4];
            p[0] = c.red;
            p[1] = c.green;
            p[2] = c.blue;
            p[3] = 255;
        }
    }
    return frame;
}

inline Frame uniform_frame(std::uint32_t width, std::uint32_t height, Colour colour) {
    return paint_frame(width, height, [colour](std::uint32_t, std::uint32_t) { return colour; });
}

// Every byte random, alpha included.
inline Frame random_frame(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    std::mt19937 random(seed);
    Frame frame{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (std::uint8_t& byte : frame.pixels) byte = std::uint8_t(random());
    return frame;
}

inline SharedFrame share(Frame frame) {
    return std::make_shared<const Frame>(std::move(frame));
}

}  // namespace tv
