// Grey images for template matching: the Rec. 709 conversion, the bilinear resampling and the
// integral images of the search, each to its exact single- or double-precision formula.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tv {

// One byte per pixel, rows top to bottom, each exactly `width` bytes.
struct GreyImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// 255 × (0.2126·R/255 + 0.7152·G/255 + 0.0722·B/255) in single precision, rounded half away from
// zero and clamped.
std::uint8_t rec709_grey(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// `channels` bytes per pixel: 1 or 2 (grey first) are taken as they are, 3 or 4 (R, G, B first)
// through rec709_grey; any further channel is ignored.
GreyImage grey_from_pixels(std::span<const std::uint8_t> pixels, std::uint32_t width,
                           std::uint32_t height, std::uint32_t channels);

// Bilinear with pixel centres aligned and edges clamped; empty when either new side is 0.
std::vector<std::uint8_t> resample_image(std::span<const std::uint8_t> grey, std::uint32_t width,
                                         std::uint32_t height, std::uint32_t new_width,
                                         std::uint32_t new_height);
GreyImage resample_image(const GreyImage& image, std::uint32_t new_width, std::uint32_t new_height);

// (width + 1) × (height + 1) running sums of the values (or their squares), row 0 and column 0
// zero; exact, the values being small integers.
std::vector<double> integral_image(std::span<const std::uint8_t> grey, std::uint32_t width,
                                   std::uint32_t height, bool squared);
// The same into `sums`, whose memory is reused when it is large enough.
void integral_image(std::span<const std::uint8_t> grey, std::uint32_t width, std::uint32_t height,
                    bool squared, std::vector<double>& sums);

}  // namespace tv
