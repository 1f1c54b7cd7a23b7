#include "app/automation/frame_hash.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

Frame grey_frame(std::uint32_t width, std::uint32_t height, auto value) {
    Frame frame{width, height, {}};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t v = value(x, y);
            frame.pixels.insert(frame.pixels.end(), {v, v, v, 255});
        }
    }
    return frame;
}

TEST(FrameHash, ShrinksByATriangleFilterWithEdgesClamped) {
    // Eight columns 0, 10, ..., 70 to two: weights 1/8, 3/8, 5/8, 7/8, 7/8, 5/8, 3/8, 1/8 (over 4)
    // around source centres 1.5 and 5.5, the first two and last two taps clamped.
    GreyImage ramp{8, 4, {}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) ramp.pixels.push_back(std::uint8_t(10 * x));
    EXPECT_EQ(triangle_thumbnail(ramp, 2, 1), (std::vector<std::uint8_t>{17, 53}));
    GreyImage flat{13, 7, std::vector<std::uint8_t>(91, 201)};
    EXPECT_EQ(triangle_thumbnail(flat, 3, 1), std::vector<std::uint8_t>(3, 201));
    EXPECT_EQ(triangle_thumbnail({}, 1, 1), std::vector<std::uint8_t>{0});
}

TEST(FrameHash, IsFnv1aOfTheQuarterSizeGreyThumbnail) {
    struct Case {
        std::uint32_t width, height;
        std::vector<std::uint8_t> thumbnail;
    };
    for (const Case& c : {Case{4, 4, {99}}, Case{3, 2, {99}}, Case{9, 8, {99, 99, 99, 99}}}) {
        Frame frame = grey_frame(c.width, c.height, [](auto, auto) { return 99; });
        EXPECT_EQ(frame_hash(frame), fnv1a(c.thumbnail)) << c.width << "x" << c.height;
    }
    auto picture = [](std::uint32_t x, std::uint32_t y) { return std::uint8_t(x * 7 + y * 3); };
    Frame frame = grey_frame(64, 48, picture);
    Frame changed = frame;
    changed.pixels[(20 * 64 + 30) * 4 + 1] ^= 0x80;
    EXPECT_EQ(frame_hash(frame), frame_hash(grey_frame(64, 48, picture)));
    EXPECT_NE(frame_hash(frame), frame_hash(changed));
}

}  // namespace
}  // namespace tv
