#include "app/capture/jpeg.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/testing/jpeg_file.h"

namespace tv {
namespace {

TEST(EncodeJpeg, GivesAFileOfTheFrameWithAlphaDropped) {
    std::uint32_t width = 37, height = 21;
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t i = 0; i < width * height; ++i) {
        // Flat red, with an alpha that varies: the picture must not.
        pixels.insert(pixels.end(), {200, 30, 40, std::uint8_t(i * 7)});
    }
    auto file = encode_jpeg(pixels, width, height);
    ASSERT_TRUE(file) << file.error().text();
    ASSERT_GE(file->size(), 4u);
    EXPECT_EQ((*file)[0], 0xFF);
    EXPECT_EQ((*file)[1], 0xD8);
    testdata::DecodedJpeg image = testdata::decode_jpeg(*file);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    ASSERT_EQ(image.components, 3);
    for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
        ASSERT_NEAR(image.rgb[i], 200, 6);
        ASSERT_NEAR(image.rgb[i + 1], 30, 6);
        ASSERT_NEAR(image.rgb[i + 2], 40, 6);
    }
}

TEST(EncodeJpeg, RefusesSizesItCannotEncode) {
    struct Case {
        std::size_t bytes;
        std::uint32_t width, height;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 0, 5}, {0, 5, 0}, {4 * 10 - 1, 10, 1}, {4 * 10 + 4, 10, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> pixels(c.bytes, 0x80);
        auto file = encode_jpeg(pixels, c.width, c.height);
        ASSERT_FALSE(file) << c.width << " x " << c.height;
        EXPECT_EQ(file.error().kind, ErrorKind::Screenshot);
        EXPECT_TRUE(file.error().text().starts_with("编码JPEG失败: ")) << file.error().text();
        EXPECT_GT(file.error().text().size(), std::string("编码JPEG失败: ").size());
    }
    // A matching count the encoder still refuses: its own text comes through.
    std::vector<std::uint8_t> wide(std::size_t(70000) * 4, 0);
    auto file = encode_jpeg(wide, 70000, 1);
    ASSERT_FALSE(file);
    EXPECT_TRUE(file.error().text().starts_with("编码JPEG失败: ")) << file.error().text();
}

}  // namespace
}  // namespace tv
