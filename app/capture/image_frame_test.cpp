#include "app/capture/image_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

platform::PixelImage image_of(std::vector<std::uint8_t> bytes, int width, int height, int depth,
                              int bits_per_pixel, int bytes_per_line, std::uint32_t red,
                              std::uint32_t green, std::uint32_t blue, bool big_endian = false) {
    auto data = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    platform::PixelImage image;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.bits_per_pixel = bits_per_pixel;
    image.bytes_per_line = bytes_per_line;
    image.big_endian = big_endian;
    image.red_mask = red;
    image.green_mask = green;
    image.blue_mask = blue;
    image.data = std::shared_ptr<const std::uint8_t>(data, data->data());
    return image;
}

TEST(FrameFromImage, DropsRowPaddingAndSetsAlphaAtDepth24) {
    // 2 × 2, B G R x in memory, 12 bytes a row (4 of padding), the fourth byte 0 as servers send.
    auto image = image_of({1, 2, 3, 0, 4,  5,  6,  0, 0xEE, 0xEE, 0xEE, 0xEE,  //
                           7, 8, 9, 0, 10, 11, 12, 0, 0xEE, 0xEE, 0xEE, 0xEE},
                          2, 2, 24, 32, 12, 0xFF0000, 0xFF00, 0xFF);
    Frame frame = frame_from_image(image);
    EXPECT_EQ(frame.width, 2u);
    EXPECT_EQ(frame.height, 2u);
    EXPECT_EQ(frame.pixels, (std::vector<std::uint8_t>{3, 2, 1, 255, 6, 5, 4, 255,  //
                                                       9, 8, 7, 255, 12, 11, 10, 255}));
}

TEST(FrameFromImage, TakesChannelsByTheVisualsMasks) {
    struct Case {
        const char* name;
        platform::PixelImage image;
        std::vector<std::uint8_t> rgba;
    };
    const Case cases[] = {
        {"red in the low byte",
         image_of({10, 20, 30, 0}, 1, 1, 24, 32, 4, 0xFF, 0xFF00, 0xFF0000),
         {10, 20, 30, 255}},
        {"big-endian words",
         image_of({0, 10, 20, 30}, 1, 1, 24, 32, 4, 0xFF0000, 0xFF00, 0xFF, true),
         {10, 20, 30, 255}},
        {"depth 32 keeps its alpha",
         image_of({30, 20, 10, 77}, 1, 1, 32, 32, 4, 0xFF0000, 0xFF00, 0xFF),
         {10, 20, 30, 77}},
        {"16-bit 565 white",
         image_of({0xFF, 0xFF}, 1, 1, 16, 16, 2, 0xF800, 0x07E0, 0x001F),
         {255, 255, 255, 255}},
        {"16-bit 565 pure green",
         image_of({0xE0, 0x07}, 1, 1, 16, 16, 2, 0xF800, 0x07E0, 0x001F),
         {0, 255, 0, 255}},
        {"24 bits a pixel",
         image_of({30, 20, 10, 60, 50, 40}, 2, 1, 24, 24, 6, 0xFF0000, 0xFF00, 0xFF),
         {10, 20, 30, 255, 40, 50, 60, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame_from_image(c.image).pixels, c.rgba) << c.name;
    }
}

TEST(FrameFromImage, GivesNothingForALayoutItCannotRead) {
    const platform::PixelImage cases[] = {
        image_of({0}, 1, 1, 1, 1, 1, 0, 0, 0),                            // a bitmap
        image_of({0, 0, 0, 0}, 2, 1, 24, 32, 4, 0xFF0000, 0xFF00, 0xFF),  // rows too short
        image_of({}, 0, 0, 24, 32, 0, 0xFF0000, 0xFF00, 0xFF),
    };
    for (const auto& image : cases) {
        Frame frame = frame_from_image(image);
        EXPECT_EQ(frame.width, 0u);
        EXPECT_TRUE(frame.pixels.empty());
    }
}

}  // namespace
}  // namespace tv
