#include "app/capture/fallback_capture.h"

#include <gtest/gtest.h>

#include "app/capture/capture_testing.h"

#include "app/capture/capture_chain.h"
#include "app/shell/temp_folder_testing.h"
#include "app/testing/desk_fixture.h"
#include "app/testing/fake_client.h"

namespace tv {
namespace {

using platform::WindowHandle;
using testdata::FakeClient;

class FallbackCapture : public testdata::OnDesk {
  protected:
    std::vector<std::uint8_t> dump(FakeClient& client) { return dumped_picture(client, folder_); }
    TempFolder folder_;
};
TV_ON_BOTH_DESKS(FallbackCapture);

TEST_P(FallbackCapture, EachMethodAloneShowsTheWindow) {
    FakeClient client({"--position", "100,100", "--size", "300x320", "--board", "10,10,30"});
    ASSERT_TRUE(client.ready());
    auto picture = dump(client);
    auto rect = window_screen_rect(client.window()).value();
    for (auto method :
         {print_window_capture, desktop_crop_wgc_capture, desktop_crop_dxgi_capture}) {
        auto frame = method(client.window());
        ASSERT_TRUE(frame) << frame.error().text();
        EXPECT_EQ(frame->width, std::uint32_t(rect.right - rect.left));
        EXPECT_EQ(frame->height, std::uint32_t(rect.bottom - rect.top));
        EXPECT_TRUE(client_part(*frame, client.window()) == picture);
    }
    // A covering window: the window's own pixels stay, the screen crops show the cover.
    FakeClient cover({"--position", "150,150", "--size", "100x100", "--background", "00FF00"});
    ASSERT_TRUE(cover.ready());
    EXPECT_TRUE(client_part(print_window_capture(client.window()).value(), client.window()) ==
                picture);
    for (auto method : {desktop_crop_wgc_capture, desktop_crop_dxgi_capture}) {
        EXPECT_FALSE(client_part(method(client.window()).value(), client.window()) == picture);
    }
}

TEST_P(FallbackCapture, AMinimisedWindowFailsTheCropsAtOnce) {
    FakeClient client;
    ASSERT_TRUE(client.ready());
    ASSERT_EQ(client.command("iconify"), "ok");
    ASSERT_TRUE(testdata::eventually([&] { return platform::window_iconic(client.window()); }));
    const AppError minimised = AppError::screenshot("窗口已最小化，无法截图");
    EXPECT_EQ(desktop_crop_wgc_capture(client.window()).error(), minimised);
    EXPECT_EQ(desktop_crop_dxgi_capture(client.window()).error(), minimised);
    EXPECT_EQ(capture_window_frame(client.window()).error(),
              AppError::screenshot("恢复后窗口WGC: 窗口已最小化，无法截图"));
}

TEST_P(FallbackCapture, AWindowPartlyOffTheScreenStaysAligned) {
    if (managed()) GTEST_SKIP() << "the manager keeps its frames on the screen";
    FakeClient client({"--position", "-100,50", "--size", "300x200"});
    ASSERT_TRUE(client.ready());
    auto picture = dump(client);
    for (auto method : {desktop_crop_wgc_capture, desktop_crop_dxgi_capture}) {
        auto frame = method(client.window());
        ASSERT_TRUE(frame) << frame.error().text();
        ASSERT_EQ(frame->width, 300u);
        // Columns 100 on are on the screen, where the dump has them; the rest stays zero.
        for (std::uint32_t y = 0; y < 200; ++y) {
            std::size_t row = std::size_t(y) * 300 * 4;
            ASSERT_TRUE(std::equal(&frame->pixels[row + 400], &frame->pixels[row + 1200],
                                   &picture[row + 400]));
            ASSERT_TRUE(std::all_of(&frame->pixels[row], &frame->pixels[row + 400],
                                    [](std::uint8_t b) { return b == 0; }));
        }
    }
    ASSERT_EQ(client.command("move 3000 3000"), "ok");
    ASSERT_TRUE(testdata::eventually(
        [&] { return window_screen_rect(client.window()).value().left == 3000; }));
    const AppError outside = AppError::screenshot("窗口区域裁剪为空");
    EXPECT_EQ(desktop_crop_wgc_capture(client.window()).error(), outside);
    EXPECT_EQ(desktop_crop_dxgi_capture(client.window()).error(), outside);
}

TEST(CropWindowFromMonitor, PutsTheWindowsCornerAtTheOrigin) {
    Frame monitor{4, 2, {}};
    for (std::uint8_t i = 0; i < 8; ++i)
        monitor.pixels.insert(monitor.pixels.end(), {i, i, i, 255});
    struct Case {
        std::int64_t x, y;
        std::int32_t width, height;
        std::vector<std::uint8_t> firsts;  // the red byte of each pixel, row by row
    };
    const Case cases[] = {
        {1, 0, 2, 2, {1, 2, 5, 6}}, {-1, 0, 3, 1, {0, 0, 1}}, {3, 1, 3, 2, {7, 0, 0, 0, 0, 0}},
        {0, -1, 1, 2, {0, 0}},      {4, 0, 2, 2, {}},         {-3, 0, 3, 1, {}},
        {0, 0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        Frame frame = crop_window_from_monitor(monitor, c.x, c.y, c.width, c.height);
        std::vector<std::uint8_t> firsts;
        for (std::size_t i = 0; i < frame.pixels.size(); i += 4) firsts.push_back(frame.pixels[i]);
        EXPECT_EQ(firsts, c.firsts) << c.x << ", " << c.y;
    }
}

TEST(HalfFloatToByte, ClampsAndRounds) {
    const std::pair<std::uint16_t, std::uint8_t> cases[] = {
        {0x3C00, 255}, {0x3800, 128}, {0x0000, 0},   {0x8000, 0},  {0xBC00, 0},
        {0xFC00, 0},   {0x7C00, 255}, {0x4000, 255}, {0x3400, 64}, {0x0001, 0},
    };
    for (auto [half, byte] : cases) EXPECT_EQ(half_float_to_byte(half), byte) << std::hex << half;
}

TEST(CaptureChain, TriesTheMethodsInOrderAndKeepsTheLastError) {
    std::vector<std::string> calls;
    auto failing = [&](const char* name) {
        return [&calls, name](WindowHandle) -> Result<Frame> {
            calls.push_back(name);
            return AppError::screenshot(std::string(name) + " failed");
        };
    };
    CaptureBackends backends{failing("session"), failing("print"), failing("wgc"), failing("dxgi"),
                             [&](WindowHandle) { calls.push_back("ensure"); }};
    EXPECT_EQ(capture_window_frame(7, backends).error(),
              AppError::screenshot("恢复后窗口WGC: session failed"));
    EXPECT_EQ(calls,
              (std::vector<std::string>{"session", "print", "wgc", "dxgi", "ensure", "session"}));
    calls.clear();
    backends.desktop_wgc = [&](WindowHandle) -> Result<Frame> {
        calls.push_back("wgc");
        return Frame{1, 1, {1, 2, 3, 4}};
    };
    auto frame = capture_window_frame(7, backends);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixels, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(calls, (std::vector<std::string>{"session", "print", "wgc"}));
}

}  // namespace
}  // namespace tv
