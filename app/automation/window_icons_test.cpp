#include "app/automation/window_icons.h"

#include <gtest/gtest.h>

#include "app/shell/base64.h"
#include "app/testing/desk_fixture.h"
#include "app/testing/fake_client.h"
#include "app/testing/fake_game_client/fake_icon.h"
#include "app/testing/png_file.h"

namespace tv {
namespace {

using testdata::FakeClient;
namespace icon = fake_client;
using platform::WindowHandle;

class WindowIcons : public testdata::OnDesk {};
TV_ON_BOTH_DESKS(WindowIcons);

testdata::RgbaImage decoded(const Json& text) {
    auto png = base64_decode(text.get<std::string>());
    EXPECT_TRUE(png);
    std::string file = png ? *png : std::string();
    return testdata::decode_png(std::vector<std::uint8_t>(file.begin(), file.end()))
        .value_or(testdata::RgbaImage{});
}

// The RGBA of the fake client's icon pixel, with the alpha given.
std::vector<std::uint8_t> expected_pixel(int x, int y, std::uint8_t alpha) {
    std::uint32_t argb = icon::icon_pixel(x, y);
    return {std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb), alpha};
}

void expect_icon(const testdata::RgbaImage& image, auto alpha_of) {
    ASSERT_EQ(image.width, std::uint32_t(icon::kIconSide));
    ASSERT_EQ(image.height, std::uint32_t(icon::kIconSide));
    for (int y = 0; y < icon::kIconSide; ++y) {
        for (int x = 0; x < icon::kIconSide; ++x) {
            std::size_t at = (std::size_t(y) * image.width + x) * 4;
            std::vector<std::uint8_t> pixel(&image.pixels[at], &image.pixels[at] + 4);
            ASSERT_EQ(pixel, expected_pixel(x, y, alpha_of(x, y))) << x << ", " << y;
        }
    }
}

TEST_P(WindowIcons, GivesTheWindowsIconAsBase64Png) {
    FakeClient argb;
    FakeClient zero_alpha({"--icon", "zero-alpha"});
    FakeClient legacy({"--icon", "legacy"});
    FakeClient none({"--icon", "none"});
    FakeClient no_pid({"--no-pid"});
    ASSERT_TRUE(argb.ready() && zero_alpha.ready() && legacy.ready() && none.ready() &&
                no_pid.ready());
    WindowHandle gone = 0;
    {
        FakeClient closed;
        ASSERT_TRUE(closed.ready());
        gone = closed.window();
    }
    ASSERT_TRUE(testdata::eventually([&] { return !platform::window_exists(gone); }));
    std::vector<WindowHandle> handles = {argb.window(), zero_alpha.window(), legacy.window(),
                                         none.window(), no_pid.window(),     gone,
                                         argb.window()};
    Json icons = collect_window_icons(handles);
    ASSERT_EQ(icons.size(), 6u);  // the repeated handle is one member
    expect_icon(decoded(icons[std::to_string(argb.window())]),
                [](int x, int y) { return std::uint8_t(icon::icon_pixel(x, y) >> 24); });
    expect_icon(decoded(icons[std::to_string(zero_alpha.window())]),
                [](int, int) { return std::uint8_t(255); });
    expect_icon(decoded(icons[std::to_string(legacy.window())]),
                [](int x, int y) { return std::uint8_t(icon::icon_mask_bit(x, y) ? 255 : 0); });
    // Openbox hangs its own icon on a window without one.
    if (!managed()) {
        EXPECT_EQ(icons[std::to_string(none.window())], "");
        EXPECT_EQ(window_icon_base64(none.window()).value(), "");
    }
    EXPECT_EQ(icons[std::to_string(no_pid.window())], "");
    EXPECT_EQ(icons[std::to_string(gone)], "");
    EXPECT_EQ(collect_window_icons({}), Json::object());
    const std::vector<WindowHandle> negative = {-5};
    EXPECT_EQ(collect_window_icons(negative).dump(), R"({"-5":""})");

    EXPECT_EQ(window_icon_base64(gone).error(), AppError::automation("目标窗口已关闭"));
    EXPECT_EQ(window_icon_base64(no_pid.window()).error(),
              AppError::automation("获取窗口进程失败"));
}

TEST(IconMask, AlphaIsKeptElseTheMaskDecides) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> rgba;
        std::vector<bool> transparent;
        std::vector<std::uint8_t> alpha;
    };
    const Case cases[] = {
        {"some alpha", {1, 2, 3, 0, 4, 5, 6, 9}, {true, true}, {0, 9}},
        {"no alpha, a mask", {1, 2, 3, 0, 4, 5, 6, 0}, {true, false}, {0, 255}},
        {"no alpha, no mask", {1, 2, 3, 0, 4, 5, 6, 0}, {}, {255, 255}},
    };
    for (Case c : cases) {
        apply_icon_mask(c.rgba, c.transparent);
        EXPECT_EQ(c.rgba[3], c.alpha[0]) << c.name;
        EXPECT_EQ(c.rgba[7], c.alpha[1]) << c.name;
        EXPECT_EQ(c.rgba[4], 4) << c.name;
    }
}

}  // namespace
}  // namespace tv
