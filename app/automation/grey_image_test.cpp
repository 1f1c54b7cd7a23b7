#include "app/automation/grey_image.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(GreyImage, TurnsColourGreyByRec709InSinglePrecision) {
    struct Case {
        std::uint8_t r, g, b, grey;
    };
    for (Case c :
         {Case{255, 255, 255, 255}, Case{0, 0, 0, 0}, Case{255, 0, 0, 54}, Case{0, 255, 0, 182},
          Case{0, 0, 255, 18}, Case{100, 150, 200, 143}, Case{1, 2, 3, 2}, Case{18, 77, 250, 77}}) {
        EXPECT_EQ(rec709_grey(c.r, c.g, c.b), c.grey)
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(GreyImage, KeepsGreyAndIgnoresAlpha) {
    struct Case {
        std::uint32_t channels;
        Bytes pixels;
        Bytes grey;
    };
    for (const Case& c : {Case{1, {7, 200}, {7, 200}}, Case{2, {7, 0, 200, 255}, {7, 200}},
                          Case{3, {255, 0, 0, 0, 255, 0}, {54, 182}},
                          Case{4, {255, 0, 0, 0, 0, 255, 0, 9}, {54, 182}}}) {
        GreyImage grey = grey_from_pixels(c.pixels, 2, 1, c.channels);
        EXPECT_EQ(grey.width, 2u);
        EXPECT_EQ(grey.height, 1u);
        EXPECT_EQ(grey.pixels, c.grey) << c.channels;
    }
}

TEST(GreyImage, ResamplesBilinearlyWithCentresAligned) {
    struct Case {
        Bytes pixels;
        std::uint32_t width, height, new_width, new_height;
        Bytes expected;
    };
    for (const Case& c : {
             Case{{0, 100}, 2, 1, 4, 1, {0, 25, 75, 100}},   // up: edges clamped
             Case{{0, 40, 80, 120}, 4, 1, 2, 1, {20, 100}},  // down: halfway samples
             Case{{0, 100, 200, 50}, 2, 2, 1, 1, {88}},      // 87.5 rounds away from zero
             Case{{0, 100}, 1, 2, 1, 4, {0, 25, 75, 100}},   // rows as columns
             Case{{9}, 1, 1, 2, 2, {9, 9, 9, 9}},
             Case{{1, 2, 3, 4}, 2, 2, 0, 3, {}},
             Case{{1, 2, 3, 4}, 2, 2, 3, 0, {}},
         }) {
        EXPECT_EQ(resample_image(c.pixels, c.width, c.height, c.new_width, c.new_height),
                  c.expected)
            << c.width << "x" << c.height << " -> " << c.new_width << "x" << c.new_height;
    }
}

TEST(GreyImage, IntegralImagesHoldRunningSums) {
    Bytes pixels = {1, 2, 3, 4, 5, 6};  // 3 × 2
    EXPECT_EQ(integral_image(pixels, 3, 2, false),
              (std::vector<double>{0, 0, 0, 0, 0, 1, 3, 6, 0, 5, 12, 21}));
    EXPECT_EQ(integral_image(pixels, 3, 2, true),
              (std::vector<double>{0, 0, 0, 0, 0, 1, 5, 14, 0, 17, 46, 91}));
    EXPECT_EQ(integral_image({}, 2, 0, false), (std::vector<double>{0, 0, 0}));
}

}  // namespace
}  // namespace tv
