#include "app/shell/window_pos_rules.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace tv {
namespace {

using nlohmann::json;

constexpr LogicalSize kJieqi{916, 668};

TEST(WindowPosRules, StartSizeFollowsTheSavedLayout) {
    struct Case {
        const char* doc;
        double scale;
        StartSize expected;
    };
    const Case cases[] = {
        // Width clamped to 500 logical, height raised to 64 logical, both in physical pixels.
        {R"({"floatMode":true,"floatW":900,"floatH":80})", 1.5, {true, PhysicalSize{750, 96}, {}}},
        {R"({"floatMode":true,"floatW":300,"floatH":2000})",
         1.0,
         {true, PhysicalSize{300, 460}, {}}},
        {R"({"floatMode":true,"floatW":100,"floatH":300})",
         1.0,
         {true, PhysicalSize{280, 300}, {}}},
        {R"({"floatMode":true,"floatW":0,"floatH":0})", 2.0, {true, PhysicalSize{560, 128}, {}}},
        {R"({"floatMode":true,"floatW":400})", 1.0, {true, std::nullopt, {400, 536}}},
        {R"({"floatMode":true,"floatW":-1,"floatH":300})", 1.0, {true, std::nullopt, {400, 536}}},
        {R"({"floatMode":true,"floatW":400.5,"floatH":300})",
         1.0,
         {true, std::nullopt, {400, 536}}},
        {R"({"floatMode":"true","floatW":400,"floatH":300})", 1.0, {false, std::nullopt, kJieqi}},
        {R"({"floatMode":1,"floatW":400,"floatH":300})", 1.0, {false, std::nullopt, kJieqi}},
        {R"({"floatMode":false,"floatW":400,"floatH":300})", 1.0, {false, std::nullopt, kJieqi}},
        {"null", 1.0, {false, std::nullopt, kJieqi}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(start_size(json::parse(c.doc), c.scale, kJieqi), c.expected) << c.doc;
    }
}

TEST(WindowPosRules, SavedPositionNeedsTwoIntegersThatFit64Bits) {
    struct Case {
        const char* doc;
        std::optional<PhysicalPoint> expected;
    };
    const Case cases[] = {
        {R"({"x":10,"y":-20})", PhysicalPoint{10, -20}},
        {R"({"x":10})", std::nullopt},
        {R"({"x":10,"y":2.5})", std::nullopt},
        {R"({"x":"10","y":0})", std::nullopt},
        {R"({"x":18446744073709551615,"y":0})", std::nullopt},
        {R"({"x":9223372036854775807,"y":0})", PhysicalPoint{-1, 0}},
        {R"({"x":4294967396,"y":0})", PhysicalPoint{100, 0}},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(saved_position(json::parse(c.doc)), c.expected) << c.doc;
}

TEST(WindowPosRules, AWindowIsVisibleWith120PixelsOnOneMonitor) {
    const std::vector<ScreenRect> monitors = {{{0, 0}, {1920, 1080}}, {{1920, 0}, {1280, 1024}}};
    struct Case {
        ScreenRect window;
        bool visible;
    };
    const Case cases[] = {
        {{{100, 100}, {800, 600}}, true},
        {{{1800, 0}, {800, 600}}, true},   // 120 wide on the first monitor
        {{{1801, 0}, {238, 600}}, false},  // 119 on each monitor
        {{{-680, 0}, {800, 600}}, true},   // 120 wide at the left edge
        {{{-681, 0}, {800, 600}}, false},
        {{{0, 960}, {800, 600}}, true},  // 120 high at the bottom
        {{{0, 961}, {800, 600}}, false},
        {{{5000, 5000}, {800, 600}}, false},  // the monitor it was on is gone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window_visible(c.window, monitors), c.visible)
            << c.window.origin.x << "," << c.window.origin.y;
    }
    EXPECT_FALSE(window_visible({{0, 0}, {800, 600}}, {}));
}

TEST(WindowPosRules, CentringNeverPutsTheWindowLeftOfOrAboveTheMonitor) {
    struct Case {
        ScreenRect monitor;
        PhysicalSize window;
        PhysicalPoint expected;
    };
    const Case cases[] = {
        {{{0, 0}, {1920, 1080}}, {916, 668}, {502, 206}},
        {{{0, 0}, {1921, 1081}}, {916, 668}, {502, 206}},     // halves truncate
        {{{100, 50}, {1920, 1080}}, {900, 1200}, {610, 50}},  // taller than the monitor
        {{{-1280, 0}, {1280, 1024}}, {1281, 100}, {-1280, 462}},
        {{{0, 0}, {800, 600}}, {802, 602}, {0, 0}},
        {{{0, 0}, {802, 602}}, {800, 600}, {1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(centred_position(c.monitor, c.window), c.expected);
}

TEST(WindowPosRules, TheFileIsCompactWithSortedKeysAndKeepsUnknownKeys) {
    json doc = parse_window_pos(R"({"zeta":[1,2],"floatMode":true,"prevW":916.0,"prevH":668})");
    std::string text =
        window_pos_text(window_pos_document(doc, PhysicalPoint{-5, 7}, PhysicalSize{400, 540}));
    EXPECT_EQ(
        text,
        R"({"floatH":540,"floatMode":true,"floatW":400,"prevH":668,"prevW":916.0,"x":-5,"y":7,"zeta":[1,2]})");
    EXPECT_EQ(window_pos_text(window_pos_document(json(), std::nullopt, std::nullopt)), "{}");
    EXPECT_EQ(window_pos_text(window_pos_document(doc, std::nullopt, std::nullopt)),
              R"({"floatMode":true,"prevH":668,"prevW":916.0,"zeta":[1,2]})");
}

TEST(WindowPosRules, OnlyAJsonObjectCountsAsADocument) {
    EXPECT_TRUE(parse_window_pos(R"({"x":1})").is_object());
    const std::string deep = "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    for (std::string text : {"", "{", "[1,2]", "3", "\"x\"", "null", deep.c_str()}) {
        EXPECT_TRUE(parse_window_pos(text).is_null()) << text.substr(0, 20);
    }
}

TEST(WindowPosRules, ConversionsTruncateAndSaturate) {
    EXPECT_EQ(saturating_u32(12.9), 12u);
    EXPECT_EQ(saturating_u32(-3), 0u);
    EXPECT_EQ(saturating_u32(1e20), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(saturating_u32(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(saturating_i32(-12.9), -12);
    EXPECT_EQ(saturating_i32(-1e20), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(usable_scale(std::nullopt), 1.0);
    EXPECT_EQ(usable_scale(0.0), 1.0);
    EXPECT_EQ(usable_scale(1.5), 1.5);
}

}  // namespace
}  // namespace tv
