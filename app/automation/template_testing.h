// Synthetic pictures for the matching tests and benchmark: smooth textures that a template can be
// cut from, drawn at any scale into frames of any size.
#pragma once

#include <cmath>
#include <cstdint>

#include "app/automation/grey_image.h"
#include "app/automation/image_decode.h"
#include "app/capture/frame.h"

namespace tv::testdata {

// A smooth pattern with no flat part; `seed` changes its phases and slopes.
inline std::uint8_t texture_at(double u, double v, int seed) {
    double a = 0.31 + 0.01 * seed, b = 0.23 + 0.013 * seed, p = 0.7 * seed;
    double value = 128 + 42 * std::sin(a * u + 0.17 * v + p) +
                   38 * std::sin(-b * u + 0.29 * v + 2 * p) +
                   30 * std::sin(0.11 * u - 0.41 * v + 3 * p);
    return std::uint8_t(std::clamp(std::lround(value), 0l, 255l));
}

inline GreyImage texture(std::uint32_t width, std::uint32_t height, int seed) {
    GreyImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            image.pixels[std::size_t(y) * width + x] = texture_at(x, y, seed);
        }
    }
    return image;
}

// A frame of the given size whose background is a faint texture of its own.
inline Frame textured_frame(std::uint32_t width, std::uint32_t height) {
    Frame frame{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 255)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t v = std::uint8_t(90 + (texture_at(x * 0.5, y * 0.5, 11) - 128) / 6);
            std::uint8_t* p = &frame.pixels[(std::size_t(y) * width + x) * 4];
            p[0] = p[1] = p[2] = v;
        }
    }
    return frame;
}

inline void put_grey(Frame& frame, std::int64_t x, std::int64_t y, std::uint8_t v) {
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return;
    std::uint8_t* p = &frame.pixels[(std::size_t(y) * frame.width + std::size_t(x)) * 4];
    p[0] = p[1] = p[2] = v;
    p[3] = 255;
}

// Texture `seed` of width × height drawn at `scale` with its corner at (x0, y0), sampled at the
// scaled pixel centres; returns the drawn size.
inline std::pair<std::int64_t, std::int64_t> draw_texture(Frame& frame, std::uint32_t width,
                                                          std::uint32_t height, int seed,
                                                          double scale, std::int64_t x0,
                                                          std::int64_t y0) {
    std::int64_t w = std::lround(width * scale), h = std::lround(height * scale);
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            put_grey(frame, x0 + x, y0 + y,
                     texture_at((x + 0.5) / scale - 0.5, (y + 0.5) / scale - 0.5, seed));
        }
    }
    return {w, h};
}

// A grey image pasted pixel for pixel.
inline void paste(Frame& frame, const GreyImage& image, std::int64_t x0, std::int64_t y0) {
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            put_grey(frame, x0 + x, y0 + y, image.pixels[std::size_t(y) * image.width + x]);
        }
    }
}

inline DecodedImage decoded_grey(const GreyImage& image) {
    return {image.width, image.height, 1, image.pixels};
}

}  // namespace tv::testdata
