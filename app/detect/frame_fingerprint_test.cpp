#include "app/detect/frame_fingerprint.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/detect/frame_testing.h"

namespace tv {
namespace {

// The difference hash as its definition reads, band by band.
std::string reference_fingerprint(const Frame& frame) {
    std::uint64_t W = frame.width, H = frame.height;
    auto value = [&](std::uint64_t r, std::uint64_t c) {
        std::uint64_t y0 = H * r / 8, y1 = std::max(H * (r + 1) / 8, y0 + 1);
        std::uint64_t x0 = W * c / 9, x1 = std::max(W * (c + 1) / 9, x0 + 1);
        std::uint64_t sum = 0, count = 0;
        for (std::uint64_t x = x0; x < x1; ++x) {
            for (std::uint64_t y = y0; y < y1; ++y) {
                const std::uint8_t* p = &frame.pixels[(y * W + x) * 4];
                sum += 299 * p[0] + 587 * p[1] + 114 * p[2];
                ++count;
            }
        }
        return sum / count;
    };
    std::uint64_t bits = 0;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            if (value(r, c) < value(r, c + 1)) bits |= std::uint64_t(1) << (8 * r + c);
        }
    }
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(bits));
    return text;
}

std::string fingerprint(const Frame& frame) {
    return frame_fingerprint(frame.pixels, frame.width, frame.height);
}

TEST(FrameFingerprint, AgreesWithTheDefinitionOnRandomFrames) {
    struct Size {
        std::uint32_t width, height;
    } sizes[] = {{1, 1}, {5, 3}, {9, 8}, {10, 4}, {17, 23}, {64, 48}, {333, 222}};
    std::uint32_t seed = 1;
    for (Size size : sizes) {
        for (int round = 0; round < 5; ++round, ++seed) {
            Frame frame = random_frame(size.width, size.height, seed);
            EXPECT_EQ(fingerprint(frame), reference_fingerprint(frame))
                << size.width << " × " << size.height << " seed " << seed;
        }
    }
}

TEST(FrameFingerprint, Table) {
    struct Case {
        const char* name;
        Frame frame;
        std::string expected;
    } cases[] = {
        {"uniform", uniform_frame(90, 80, {30, 60, 90}), "0x0000000000000000"},
        {"brighter to the right",
         paint_frame(
             90, 80,
             [](std::uint32_t x, std::uint32_t) {
                 return Colour{std::uint8_t(x * 2), std::uint8_t(x * 2), std::uint8_t(x * 2)};
             }),
         "0xffffffffffffffff"},
        // Rows 0 and 1 of 4 fall in bands 0 to 3: brightening column band 5 at row 0 sets bit
        // 4 (band 4 below band 5) of bands 0 and 1 only.
        {"four rows",
         paint_frame(90, 4,
                     [](std::uint32_t x, std::uint32_t y) {
                         return y == 0 && x >= 50 && x < 60 ? Colour{200, 200, 200} : Colour{};
                     }),
         "0x0000000000001010"},
        {"one pixel", uniform_frame(1, 1, {255, 255, 255}), "0x0000000000000000"},
        {"five by three",
         paint_frame(5, 3,
                     [](std::uint32_t x, std::uint32_t) {
                         return Colour{std::uint8_t(x * 50), 0, 0};
                     }),
         "0xaaaaaaaaaaaaaaaa"},
        // Row band 7 of 80 rows is rows 70 to 79; column band 5 of 90 is columns 50 to 59:
        // band 4 is darker than it, bit 60.
        {"row band 7, column band 5",
         paint_frame(90, 80,
                     [](std::uint32_t x, std::uint32_t y) {
                         return y >= 70 && x >= 50 && x < 60 ? Colour{255, 255, 255} : Colour{};
                     }),
         "0x1000000000000000"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(fingerprint(c.frame), c.expected) << c.name;
        EXPECT_EQ(reference_fingerprint(c.frame), c.expected) << c.name;
    }
    // The fourth byte is not read.
    Frame transparent = random_frame(90, 80, 7);
    Frame opaque = transparent;
    for (std::size_t i = 3; i < opaque.pixels.size(); i += 4) opaque.pixels[i] = 255;
    EXPECT_EQ(fingerprint(transparent), fingerprint(opaque));
}

}  // namespace
}  // namespace tv
