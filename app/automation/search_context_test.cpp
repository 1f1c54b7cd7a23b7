#include "app/automation/search_context.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

Frame blank(std::uint32_t width, std::uint32_t height) {
    return {width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 255)};
}

TEST(SearchContext, HoldsTheFrameAtFullAndQuarterResolution) {
    SearchContext context = build_search_context(blank(41, 7));
    EXPECT_EQ(context.level0.width, 41u);
    EXPECT_EQ(context.level0.height, 7u);
    EXPECT_EQ(context.level0.grey.size(), 41u * 7);
    EXPECT_EQ(context.level0.sum.size(), 42u * 8);
    EXPECT_EQ(context.level1.width, 10u);
    EXPECT_EQ(context.level1.height, 1u);
    EXPECT_EQ(context.level1.sum_sq.size(), 11u * 2);
    EXPECT_EQ(context.left, 0u);

    SearchContext thin = build_search_context(blank(9, 3));
    EXPECT_EQ(thin.level1.width, 2u);
    EXPECT_EQ(thin.level1.height, 0u);
    EXPECT_TRUE(thin.level1.grey.empty());
}

TEST(SearchContext, CropsARegionWithItsMarginWidenedTo64Pixels) {
    struct Case {
        std::uint32_t width, height;
        MatchRegion region;
        std::uint32_t left, top, crop_width, crop_height;
    };
    for (const Case& c : {
             // 52 × 42 around the region, widened about its centre.
             Case{2000, 1000, {500, 500, 10, 10, 1000, 1000}, 978, 473, 64, 64},
             // At the corner the widened crop starts at the frame's edge.
             Case{300, 200, {0, 0, 10, 10, 300, 200}, 0, 0, 64, 64},
             // A frame narrower than 64 gives its whole side.
             Case{40, 300, {10, 100, 5, 200, 40, 300}, 0, 84, 40, 216},
             // Wide enough already: the margin alone.
             Case{800, 600, {100, 100, 100, 50, 800, 600}, 84, 84, 132, 82},
         }) {
        auto context = build_region_context(blank(c.width, c.height), c.region);
        ASSERT_TRUE(context) << c.region.x << "," << c.region.y;
        EXPECT_EQ(context->left, c.left);
        EXPECT_EQ(context->top, c.top);
        EXPECT_EQ(context->level0.width, c.crop_width);
        EXPECT_EQ(context->level0.height, c.crop_height);
        EXPECT_EQ(context->level1.width, c.crop_width / 4);
    }
}

TEST(SearchContext, GivesNoRegionContextOutsideTheFrame) {
    Frame frame = blank(320, 240);
    for (MatchRegion region :
         {MatchRegion{5000, 10, 20, 20, 1000, 1000}, MatchRegion{-500, -500, 20, 20, 320, 240},
          MatchRegion{10, 10, 0, 20, 320, 240}}) {
        EXPECT_FALSE(build_region_context(frame, region)) << region.x;
    }
    EXPECT_FALSE(build_region_context(blank(0, 0), MatchRegion{0, 0, 5, 5, 10, 10}));
}

}  // namespace
}  // namespace tv
