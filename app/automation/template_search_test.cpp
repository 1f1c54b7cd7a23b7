#include "app/automation/template_search.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/automation/template_testing.h"

namespace tv {
namespace {

using testdata::draw_texture;
using testdata::texture;
using testdata::textured_frame;

// The centre found and where the template was drawn agree within 2 pixels.
void expect_found_near(const SearchResult& result, std::int64_t x, std::int64_t y) {
    EXPECT_TRUE(result.found) << "score " << result.score;
    EXPECT_LE(std::abs(result.x - x), 2) << result.x << " vs " << x;
    EXPECT_LE(std::abs(result.y - y), 2) << result.y << " vs " << y;
}

TEST(TemplateSearch, FindsATemplateDrawnSmallerOrLargerAtItsCentre) {
    struct Case {
        std::uint32_t width, height;  // 64 × 48 the coarse pass, 30 × 24 the fine one
        double scale;
        std::int64_t x, y;
    };
    for (const Case& c :
         {Case{64, 48, 0.6, 200, 150}, Case{64, 48, 1.0, 17, 130}, Case{64, 48, 1.2, 230, 40},
          Case{30, 24, 0.6, 5, 9}, Case{30, 24, 1.0, 151, 97}, Case{30, 24, 1.2, 270, 200}}) {
        Frame frame = textured_frame(320, 240);
        auto [w, h] = draw_texture(frame, c.width, c.height, 1, c.scale, c.x, c.y);
        SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.scale));
        SearchResult result =
            search_template_multiscale(build_search_context(frame), texture(c.width, c.height, 1));
        expect_found_near(result, c.x + w / 2, c.y + h / 2);
        EXPECT_NEAR(result.scale, c.scale, 0.05);
    }
}

TEST(TemplateSearch, SearchesNarrowTemplatesAtFullResolution) {
    // 52 rows leave the quarter-resolution level 13 rows: too few for any coarse size of a
    // template 100 high, while its fine size at half scale (50 rows) still fits.
    for (std::uint32_t width : {39u, 40u}) {
        Frame frame = textured_frame(320, 52);
        auto [w, h] = draw_texture(frame, width, 100, 2, 0.5, 100, 1);
        SearchResult result =
            search_template_multiscale(build_search_context(frame), texture(width, 100, 2));
        if (width == 39) {
            expect_found_near(result, 100 + w / 2, 1 + h / 2);
        } else {
            EXPECT_FALSE(result.found);
        }
    }
}

TEST(TemplateSearch, SkipsScalesAtWhichTheTemplateFillsTheLevel) {
    // The frame is the template at half its size: a placement as large as the level is none.
    GreyImage templ = texture(32, 32, 3);
    GreyImage half = resample_image(templ, 16, 16);
    for (std::uint32_t side : {16u, 17u}) {
        Frame frame = textured_frame(side, side);
        testdata::paste(frame, half, 0, 0);
        SearchResult result = search_template_multiscale(build_search_context(frame), templ);
        EXPECT_EQ(result.found, side == 17) << side;
    }
}

TEST(TemplateSearch, FlatTemplatesAndFlatFramesGiveNothing) {
    Frame flat{200, 100, std::vector<std::uint8_t>(200 * 100 * 4, 128)};
    EXPECT_FALSE(search_template_multiscale(build_search_context(flat), texture(30, 30, 1)).found);
    GreyImage flat_template{50, 50, std::vector<std::uint8_t>(2500, 40)};
    Frame frame = textured_frame(200, 100);
    EXPECT_FALSE(search_template_multiscale(build_search_context(frame), flat_template).found);
}

TEST(TemplateSearch, TiesKeepTheFirstPositionAndTheSmallerScale) {
    GreyImage templ = texture(16, 16, 4);
    // Two exact copies on one row: the left one.
    Frame frame = textured_frame(200, 120);
    testdata::paste(frame, templ, 120, 40);
    testdata::paste(frame, templ, 20, 40);
    SearchResult result = search_template_multiscale(build_search_context(frame), templ);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.x, 28);
    EXPECT_EQ(result.y, 48);

    // An exact copy at scale 1 first in row order, one at scale 0.5 after it: both score 1, the
    // smaller scale is refined first and keeps the lead.
    frame = textured_frame(200, 120);
    testdata::paste(frame, templ, 20, 20);
    testdata::paste(frame, resample_image(templ, 8, 8), 100, 60);
    result = search_template_multiscale(build_search_context(frame), templ);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.scale, 0.5f);
    EXPECT_EQ(result.x, 104);
    EXPECT_EQ(result.y, 64);
}

TEST(TemplateSearch, RefinementKeepsTheStartWhenNothingScoresHigher) {
    Frame frame = textured_frame(120, 90);
    GreyImage templ = texture(20, 20, 5);
    testdata::paste(frame, templ, 30, 30);
    SearchContext context = build_search_context(frame);
    MatchCandidate refined = refine_template_match(context.level0, templ, {26, 33, 0.f, 1.f});
    EXPECT_EQ(refined.x, 30u);
    EXPECT_EQ(refined.y, 30u);
    EXPECT_EQ(refined.scale, 0.98f);  // the first scale that gives the template's own 20 pixels
    EXPECT_FLOAT_EQ(refined.score, 1.f);

    MatchCandidate start{3, 4, 1.5f, 1.f};  // no placement beats its starting score
    refined = refine_template_match(context.level0, templ, start);
    EXPECT_EQ(refined.x, 3u);
    EXPECT_EQ(refined.score, 1.5f);
    start = {30, 30, 0.f, 0.2f};  // below the scale floor: no scale to try
    refined = refine_template_match(context.level0, templ, start);
    EXPECT_EQ(refined.score, 0.f);
    EXPECT_EQ(refined.scale, 0.2f);
}

}  // namespace
}  // namespace tv
