#include "app/capture/frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

// A width × height frame whose pixel (x, y) holds the bytes x, y, 7, 255.
std::vector<std::uint8_t> numbered(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            pixels.insert(pixels.end(), {std::uint8_t(x), std::uint8_t(y), 7, 255});
        }
    }
    return pixels;
}

TEST(CropRgba, ClampsTheOriginAndCutsOnlyAtTheFarEdges) {
    struct Case {
        std::int64_t x, y;
        std::uint32_t w, h;
        std::uint32_t width, height;  // of the crop
        std::uint8_t first_x, first_y;
    };
    const Case cases[] = {
        {-10, 0, 100, 5, 50, 5, 0, 0},  // moved to column 0, not narrowed: columns 0 to 49
        {10, 2, 5, 3, 5, 3, 10, 2},    {45, 8, 20, 20, 5, 2, 45, 8},
        {0, -3, 50, 1, 50, 1, 0, 0},   {-1'000'000'000'000, 0, 3, 3, 3, 3, 0, 0},
        {0, 0, 0, 5, 0, 0, 0, 0},      {0, 0, 5, 0, 0, 0, 0, 0},
        {50, 0, 5, 5, 0, 0, 0, 0},     {51, 0, 5, 5, 0, 0, 0, 0},
        {0, 10, 5, 5, 0, 0, 0, 0},
    };
    auto source = numbered(50, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "x " << c.x << " y " << c.y << " w " << c.w << " h " << c.h);
        Frame crop = crop_rgba(source, 50, 10, c.x, c.y, c.w, c.h);
        ASSERT_EQ(crop.width, c.width);
        ASSERT_EQ(crop.height, c.height);
        ASSERT_EQ(crop.pixels.size(), std::size_t(c.width) * c.height * 4);
        if (c.width == 0) continue;
        EXPECT_EQ(crop.pixels[0], c.first_x);
        EXPECT_EQ(crop.pixels[1], c.first_y);
        // The last pixel is the far corner of the crop in the source.
        std::size_t last = crop.pixels.size() - 4;
        EXPECT_EQ(crop.pixels[last], c.first_x + c.width - 1);
        EXPECT_EQ(crop.pixels[last + 1], c.first_y + c.height - 1);
    }
}

TEST(FrameLooksEmpty, JudgesTheFiveSampleWords) {
    std::vector<std::uint8_t> zero(4 * 4 * 4, 0);
    std::vector<std::uint8_t> black(4 * 4 * 4, 0);
    for (std::size_t i = 3; i < black.size(); i += 4) black[i] = 255;
    std::vector<std::uint8_t> centre_only = zero;
    centre_only[(4 * 2 + 2) * 4] = 1;  // pixel (2, 2)
    std::vector<std::uint8_t> off_sample = zero;
    off_sample[(4 * 1 + 1) * 4] = 9;  // pixel (1, 1) is no sample
    struct Case {
        const char* name;
        std::vector<std::uint8_t> pixels;
        std::uint32_t width, height;
        bool empty;
    };
    const Case cases[] = {
        {"all-zero words", zero, 4, 4, true},
        {"opaque black", black, 4, 4, false},
        {"centre pixel set", centre_only, 4, 4, false},
        {"only a pixel no sample reads", off_sample, 4, 4, true},
        {"1 x 1 zero", {0, 0, 0, 0}, 1, 1, true},
        {"1 x 1 alpha only", {0, 0, 0, 1}, 1, 1, false},
        {"no bytes", {}, 4, 4, true},
        {"zero width", black, 0, 4, true},
        {"zero height", black, 4, 0, true},
        // 4 × 4 claimed, 2 pixels held: only index 0 fits, and it is zero.
        {"short buffer, fitting sample zero", {0, 0, 0, 0, 5, 5, 5, 5}, 4, 4, true},
        {"short buffer, fitting sample set", {0, 0, 0, 9, 0, 0, 0, 0}, 4, 4, false},
        // A last word cut short counts as zero.
        {"sample cut short", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, 4, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame_looks_empty(c.pixels, c.width, c.height), c.empty) << c.name;
    }
}

}  // namespace
}  // namespace tv
