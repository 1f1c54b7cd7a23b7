#include "app/capture/jpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace tv {
namespace {

struct Decoded {
    std::uint32_t width = 0, height = 0;
    int components = 0;
    std::vector<std::uint8_t> rgb;
};

Decoded decode(const std::vector<std::uint8_t>& file) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    Decoded out{cinfo.output_width, cinfo.output_height, cinfo.output_components, {}};
    out.rgb.resize(std::size_t(out.width) * out.height * out.components);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row =
            out.rgb.data() + std::size_t(cinfo.output_scanline) * out.width * out.components;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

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
    Decoded image = decode(*file);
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
