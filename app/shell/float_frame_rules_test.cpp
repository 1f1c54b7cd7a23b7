#include "app/shell/float_frame_rules.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using E = FrameEdge;

TEST(FloatFrameRules, TheDraggedEdgeFollowsTheBoardsShape) {
    struct Case {
        const char* name;
        FrameEdge edge;
        FrameRect proposed;
        double dpi;
        double chrome;
        FrameRect expected;
    };
    // Expected values from a separate transcription of the rule, truncation included.
    const Case cases[] = {
        {"right edge at 96 dpi", E::Right, {0, 0, 400, 300}, 96, 100, {0, 0, 400, 540}},
        {"bottom edge at 144 dpi, width clamped",
         E::Bottom,
         {10, 20, 300, 1220},
         144,
         100,
         {10, 20, 760, 995}},
        {"bottom edge keeps the top", E::Bottom, {0, 100, 999, 640}, 96, 100, {0, 100, 399, 638}},
        {"top edge keeps the bottom", E::Top, {0, 100, 999, 640}, 96, 100, {0, 102, 399, 640}},
        {"top edge moves the top", E::Top, {0, 0, 350, 640}, 96, 100, {0, 1, 490, 640}},
        {"bottom edge below the minimum width",
         E::Bottom,
         {0, 0, 300, 200},
         96,
         100,
         {0, 0, 280, 408}},
        {"left edge", E::Left, {-100, 50, 300, 60}, 96, 0, {-100, 50, 300, 490}},
        {"top-left corner keeps the bottom",
         E::TopLeft,
         {0, 0, 300, 600},
         96,
         50,
         {0, 220, 300, 600}},
        {"top-right corner", E::TopRight, {0, 0, 300, 600}, 96, 50, {0, 220, 300, 600}},
        {"bottom-left corner keeps the top",
         E::BottomLeft,
         {0, 10, 300, 600},
         96,
         50,
         {0, 10, 300, 390}},
        {"bottom-right corner", E::BottomRight, {0, 10, 300, 600}, 96, 50, {0, 10, 300, 390}},
        {"fractions truncate", E::Right, {0, 0, 333, 0}, 96, 10.9, {0, 0, 333, 377}},
    };
    for (const Case& c : cases) {
        auto rect = aspect_locked_rect(c.edge, c.proposed, c.dpi, c.chrome);
        ASSERT_TRUE(rect) << c.name;
        EXPECT_EQ(*rect, c.expected) << c.name;
    }
}

TEST(FloatFrameRules, ANonPositiveWidthIsLeftAsProposed) {
    EXPECT_FALSE(aspect_locked_rect(E::Right, {100, 0, 100, 50}, 96, 100));
    EXPECT_FALSE(aspect_locked_rect(E::BottomLeft, {100, 0, 90, 50}, 96, 100));
    auto extreme = aspect_locked_rect(E::Right, {0, 0, 2'000'000'000, 0}, 96, 100);
    ASSERT_TRUE(extreme);
    EXPECT_EQ(extreme->bottom, 2'147'483'647);
}

TEST(FloatFrameRules, PointsFindTheirBorder) {
    struct Case {
        int x, y;
        std::optional<FrameEdge> edge;
    };
    // A 400 × 500 window with 5-pixel borders and 10-pixel corners.
    const Case cases[] = {
        {200, 250, std::nullopt}, {0, 250, E::Left},       {399, 250, E::Right},
        {200, 0, E::Top},         {200, 499, E::Bottom},   {0, 0, E::TopLeft},
        {9, 2, E::TopLeft},       {2, 9, E::TopLeft},      {10, 2, E::Top},
        {395, 9, E::TopRight},    {0, 495, E::BottomLeft}, {399, 499, E::BottomRight},
        {389, 499, E::Bottom},    {5, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame_edge_at(c.x, c.y, 400, 500, 5), c.edge) << c.x << "," << c.y;
    }
}

TEST(FloatFrameRules, TopAndBottomBordersResizeOnlyInFloatMode) {
    for (FrameEdge edge :
         {E::Left, E::Right, E::TopLeft, E::TopRight, E::BottomLeft, E::BottomRight}) {
        EXPECT_TRUE(edge_resizes(edge, false));
        EXPECT_TRUE(edge_resizes(edge, true));
    }
    for (FrameEdge edge : {E::Top, E::Bottom}) {
        EXPECT_FALSE(edge_resizes(edge, false));
        EXPECT_TRUE(edge_resizes(edge, true));
    }
}

TEST(FloatFrameRules, ADragMovesOnlyTheGrabbedEdges) {
    FrameRect start{100, 100, 500, 600};
    EXPECT_EQ(dragged_rect(start, E::Bottom, 30, 40), (FrameRect{100, 100, 500, 640}));
    EXPECT_EQ(dragged_rect(start, E::Left, -30, 40), (FrameRect{70, 100, 500, 600}));
    EXPECT_EQ(dragged_rect(start, E::TopRight, 30, -40), (FrameRect{100, 60, 530, 600}));
    EXPECT_EQ(dragged_rect(start, E::BottomLeft, 30, 40), (FrameRect{130, 100, 500, 640}));
}

}  // namespace
}  // namespace tv
