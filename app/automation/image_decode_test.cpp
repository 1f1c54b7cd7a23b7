#include "app/automation/image_decode.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/automation/png_chunks.h"
#include "app/automation/template_testing.h"
#include "app/shell/temp_folder_testing.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "app/automation/image_files_testing.h"

namespace tv {
namespace {

using testdata::encode_image;
using testdata::ImageFormat;

std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A PNG that declares width × height and holds no pixel data.
std::string png_header(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\x0dIHDR", 8);
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) png += char(v >> shift);
    }
    png += std::string("\x08\x02\0\0\0", 5) + "CRC!";
    return png;
}

// A BMP header of width × height, 24 bits, and no pixels.
std::string bmp_header(std::int32_t width, std::int32_t height) {
    std::string bmp = "BM";
    auto put32 = [&bmp](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp += char(v >> (8 * i));
    };
    put32(54), put32(0), put32(54), put32(40), put32(width), put32(height);
    bmp += std::string("\x01\0\x18\0", 4);
    for (int i = 0; i < 6; ++i) put32(0);
    return bmp;
}

// A JPEG whose first segments are an application segment and a start of frame of width × height.
std::string jpeg_header(std::uint16_t width, std::uint16_t height, char frame_marker = '\xc0') {
    std::string jpeg(
        "\xff\xd8\xff\xe0\x00\x04"
        "ab\xff\xff",
        10);
    jpeg += '\xff';
    jpeg += frame_marker;
    jpeg += std::string("\x00\x11\x08", 3);
    for (std::uint16_t v : {height, width}) jpeg += char(v >> 8), jpeg += char(v);
    return jpeg + std::string(12, '\0');
}

TEST(ImageDecode, ReadsPngJpegAndBmpTellingTheFormatByTheData) {
    GreyImage picture = testdata::texture(23, 17, 1);
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Bmp}) {
        auto image = decode_image(bytes_of(encode_image(picture, format)));
        ASSERT_TRUE(image) << image.error().text();
        EXPECT_EQ(image->width, 23u);
        EXPECT_EQ(image->height, 17u);
        EXPECT_EQ(image->channels, 3u);
        ASSERT_EQ(image->pixels.size(), 23u * 17 * 3);
        int worst = 0;
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            worst = std::max(worst, std::abs(int(image->pixels[i * 3 + 1]) - picture.pixels[i]));
        }
        EXPECT_LE(worst, format == ImageFormat::Jpeg ? 12 : 0);
    }
}

TEST(ImageDecode, RefusesImagesDeclaringTooManyPixelsBeforeDecoding) {
    struct Case {
        std::string data;
        bool too_large;
    };
    for (const Case& c :
         {Case{png_header(16385, 1), true}, Case{png_header(1, 16385), true},
          Case{png_header(4097, 4096), true}, Case{png_header(16384, 1024), false},
          Case{bmp_header(20000, 2), true}, Case{bmp_header(5000, -5000), true},
          Case{bmp_header(100, 100), false}, Case{jpeg_header(16385, 2), true},
          Case{jpeg_header(4100, 4100), true}, Case{jpeg_header(4100, 4100, '\xc2'), true},
          Case{jpeg_header(100, 100), false}}) {
        // Within the limits the decoder has its say (these headers hold no pixels).
        auto image = decode_image(bytes_of(c.data));
        EXPECT_EQ(!image && image.error().text() == kImageTooLarge, c.too_large)
            << (image ? "decoded" : image.error().text()) << " for " << c.data.size() << " bytes";
    }
}

TEST(ImageDecode, GivesTheDecodersReasonForBytesThatAreNoImage) {
    for (std::string data : {std::string(), std::string("GIF89a...."), std::string("\x89PNG", 4),
                             std::string("BM\x01\x02")}) {
        auto image = decode_image(bytes_of(data));
        ASSERT_FALSE(image);
        EXPECT_FALSE(image.error().text().empty());
        EXPECT_NE(image.error().text(), kImageTooLarge);
    }
}

TEST(ImageDecode, RefusesAJpegHuffmanTableOfMoreThan256Codes) {
    std::string jpeg = encode_image(testdata::texture(16, 16, 1), ImageFormat::Jpeg);
    std::size_t table = jpeg.find("\xff\xc4");
    ASSERT_NE(table, std::string::npos);
    // Marker, length, class and id, then the sixteen code counts: 16 × 255 codes.
    for (std::size_t i = table + 5; i < table + 21; ++i) jpeg[i] = '\xff';
    auto image = decode_image(bytes_of(jpeg));
    ASSERT_FALSE(image);
    EXPECT_FALSE(image.error().text().empty());
}

TEST(ImageDecode, SkipsEmptyPngDataChunks) {
    const std::string png = encode_image(testdata::texture(9, 7, 1), ImageFormat::Png);
    auto plain = decode_image(bytes_of(png));
    ASSERT_TRUE(plain) << plain.error().text();
    const std::size_t first_data = png.find("IDAT") - 4;
    const std::string empty_data("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12);
    std::string data_chunk = png.substr(first_data, png.find("IEND") - 4 - first_data);
    struct Case {
        const char* what;
        std::string png;
        bool decodes;
    } cases[] = {
        {"an empty chunk first", png.substr(0, first_data) + empty_data + png.substr(first_data),
         true},
        {"empty chunks around the data",
         png.substr(0, first_data) + empty_data + data_chunk + empty_data + empty_data +
             png.substr(first_data + data_chunk.size()),
         true},
        {"empty chunks only",
         png.substr(0, first_data) + empty_data + png.substr(first_data + data_chunk.size()),
         false},
    };
    for (const Case& c : cases) {
        auto image = decode_image(bytes_of(c.png));
        ASSERT_EQ(bool(image), c.decodes) << c.what;
        if (image) {
            EXPECT_EQ(image->pixels, plain->pixels) << c.what;
        } else {
            EXPECT_FALSE(image.error().text().empty()) << c.what;
        }
    }
}

TEST(ImageDecode, RefusesAPngChunkRunningPastTheEndButNotWhatFollowsTheEndChunk) {
    const std::string png = encode_image(testdata::texture(5, 4, 1), ImageFormat::Png);
    const std::size_t end_chunk = png.find("IEND") - 4;
    const std::string huge_data("\x7f\xff\xff\xf0IDATxx", 10);
    struct Case {
        const char* what;
        std::string png;
        bool decodes;
    } cases[] = {
        {"a data chunk stating 2 GB", png.substr(0, end_chunk) + huge_data, false},
        {"a chunk cut in its checksum", png.substr(0, end_chunk - 2), false},
        {"a chunk stating 2 GB after the end chunk", png + huge_data, true},
        {"the end chunk cut short", png.substr(0, png.size() - 3), true},
    };
    for (const Case& c : cases) {
        auto image = decode_image(bytes_of(c.png));
        EXPECT_EQ(bool(image), c.decodes) << c.what;
        if (!image) {
            EXPECT_EQ(image.error().text(), kPngChunkPastEnd) << c.what;
        }
    }
}

TEST(ImageDecode, ReadsFilesByTheirExtension) {
    TempFolder folder;
    GreyImage picture = testdata::texture(9, 5, 2);
    auto path = [&](const char* name) { return (folder.path() / name).string(); };
    testdata::write_file(path("a.png"), encode_image(picture, ImageFormat::Png));
    testdata::write_file(path("b.JPG"), encode_image(picture, ImageFormat::Jpeg));
    testdata::write_file(path("c.jpeg"), encode_image(picture, ImageFormat::Jpeg));
    testdata::write_file(path("d.Bmp"), encode_image(picture, ImageFormat::Bmp));
    testdata::write_file(path("png.bmp"), encode_image(picture, ImageFormat::Png));
    testdata::write_file(path("e.gif"), encode_image(picture, ImageFormat::Png));
    testdata::write_file(path("huge.png"), png_header(20000, 20000));
    for (const char* name : {"a.png", "b.JPG", "c.jpeg", "d.Bmp"}) {
        auto image = decode_image_file(path(name));
        ASSERT_TRUE(image) << name << ": " << image.error().text();
        EXPECT_EQ(image->width, 9u);
    }
    struct Failure {
        const char* name;
        std::string text;
    };
    for (const Failure& f : {Failure{"png.bmp", "not BMP"}, Failure{"e.gif", "unknown image type"},
                             Failure{"huge.png", kImageTooLarge},
                             Failure{"missing.png", "No such file or directory (os error 2)"}}) {
        auto image = decode_image_file(path(f.name));
        ASSERT_FALSE(image) << f.name;
        EXPECT_EQ(image.error().text(), f.text) << f.name;
    }
}

}  // namespace
}  // namespace tv
