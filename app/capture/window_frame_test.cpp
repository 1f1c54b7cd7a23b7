// The window's pixels and geometry against fake game clients.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/capture/image_frame.h"
#include "app/capture/window_geometry.h"
#include "app/platform/window_image.h"
#include "app/shell/temp_folder_testing.h"
#include "app/testing/desk_fixture.h"
#include "app/testing/fake_client.h"
#include "app/testing/png_file.h"
#include "app/testing/window_props.h"

namespace tv {
namespace {

using testdata::FakeClient;

class WindowFrame : public testdata::OnDesk {
  protected:
    Frame shot(const FakeClient& client) {
        auto image = platform::window_image(client.window());
        return image ? frame_from_image(*image) : Frame{};
    }
    testdata::RgbaImage dump(FakeClient& client) {
        std::string path = (folder_.path() / "dump.png").string();
        EXPECT_EQ(client.command("dump " + path), "ok");
        return testdata::read_png(path).value_or(testdata::RgbaImage{});
    }
    TempFolder folder_;
};
TV_ON_BOTH_DESKS(WindowFrame);

TEST_P(WindowFrame, TheWindowShowsItsDump) {
    FakeClient client({"--size", "333x222", "--board", "10,10,20"});
    ASSERT_TRUE(client.ready());
    // A loaded window manager may still be fitting the new window into its frame.
    Frame frame;
    ASSERT_TRUE(testdata::eventually([&] {
        frame = shot(client);
        return frame.width == 333u && frame.height == 222u;
    })) << frame.width
        << " x " << frame.height;
    auto picture = dump(client);
    EXPECT_EQ(picture.width, frame.width);
    EXPECT_EQ(picture.height, frame.height);
    EXPECT_TRUE(picture.pixels == frame.pixels);
}

TEST_P(WindowFrame, ANewPositionRepaintsOnlyTheMovedDisc) {
    FakeClient client;  // board at 40, 40 with 50-pixel cells, discs of radius 20
    ASSERT_TRUE(client.ready());
    Frame before = shot(client);
    // The red piece on file 0, rank 6 from the top steps to rank 5.
    ASSERT_EQ(client.command("fen xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/X8/2X1X1X1X/1X5X1/9/XXXXKXXXX w"),
              "ok");
    Frame after = shot(client);
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    auto within = [](long x, long y, long cx, long cy) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 20 * 20;
    };
    int at_source = 0, at_target = 0, elsewhere = 0;
    for (long y = 0; y < long(after.height); ++y) {
        for (long x = 0; x < long(after.width); ++x) {
            std::size_t at = (y * after.width + x) * 4;
            if (std::equal(&before.pixels[at], &before.pixels[at] + 4, &after.pixels[at])) continue;
            if (within(x, y, 40, 340))
                ++at_source;
            else if (within(x, y, 40, 290))
                ++at_target;
            else
                ++elsewhere;
        }
    }
    EXPECT_GT(at_source, 0);
    EXPECT_GT(at_target, 0);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_TRUE(dump(client).pixels == after.pixels);
}

TEST_P(WindowFrame, MapsFramePointsIntoTheClientArea) {
    FakeClient client({"--position", "200,150", "--size", "300x240"});
    ASSERT_TRUE(client.ready());
    // Openbox sets the extents once it has framed the window; a bare server has none.
    if (managed()) {
        ASSERT_TRUE(
            testdata::eventually([&] { return testdata::frame_extents(client.window()).top > 0; }));
    }
    auto extents = testdata::frame_extents(client.window());
    auto left = std::int32_t(extents.left), top = std::int32_t(extents.top);
    auto origin = client_offset_in_frame(client.window(), 0, 0);
    ASSERT_TRUE(origin) << origin.error().text();
    EXPECT_EQ(*origin, (ClientPoint{-left, -top}));
    auto inside = client_offset_in_frame(client.window(), 30, 40);
    ASSERT_TRUE(inside);
    EXPECT_EQ(*inside, (ClientPoint{30 - left, 40 - top}));
}

TEST_P(WindowFrame, PlacesTheWindowOnItsMonitor) {
    FakeClient client({"--position", "200,150", "--size", "300x240"});
    ASSERT_TRUE(client.ready());
    auto rect = window_screen_rect(client.window());
    auto crop = window_monitor_crop(client.window());
    ASSERT_TRUE(rect && crop);
    if (!managed()) {
        EXPECT_EQ(*rect, (Rect{200, 150, 500, 390}));
    }
    EXPECT_NE(crop->monitor, 0);
    EXPECT_EQ(crop->x, rect->left);  // the one monitor starts at the origin
    EXPECT_EQ(crop->y, rect->top);
    EXPECT_EQ(crop->width, rect->right - rect->left);
    EXPECT_EQ(crop->height, rect->bottom - rect->top);

    // Partly off the screen: negative offsets, the size kept.
    ASSERT_EQ(client.command("move -100 -50"), "ok");
    ASSERT_TRUE(testdata::eventually([&] {
        auto moved = window_monitor_crop(client.window());
        return moved && moved->x < 0 && moved->y < 0;
    }));
    EXPECT_EQ(window_monitor_crop(client.window())->width, crop->width);
}

TEST_P(WindowFrame, AClosedWindowHasNoPlace) {
    WindowHandle gone = 0;
    {
        FakeClient client;
        ASSERT_TRUE(client.ready());
        gone = client.window();
    }
    ASSERT_TRUE(testdata::eventually([&] { return !platform::window_exists(gone); }));
    for (WindowHandle window : {gone, WindowHandle(0), WindowHandle(-1)}) {
        EXPECT_EQ(window_screen_rect(window).error(), AppError::screenshot("无法获取窗口位置"));
        EXPECT_EQ(window_monitor_crop(window).error(), AppError::screenshot("无法获取窗口位置"));
        EXPECT_EQ(client_offset_in_frame(window, 0, 0).error(),
                  AppError::screenshot("无法获取窗口位置"));
        EXPECT_FALSE(platform::window_image(window));
    }
}

}  // namespace
}  // namespace tv
