#include "app/capture/session.h"

#include <gtest/gtest.h>

#include "app/capture/capture_testing.h"

#include "app/shell/log_capture_testing.h"
#include "app/shell/temp_folder_testing.h"
#include "app/testing/desk_fixture.h"
#include "app/testing/fake_client.h"

namespace tv {
namespace {

using testdata::FakeClient;

class Session : public testdata::OnDesk {
  protected:
    std::vector<std::uint8_t> dump(FakeClient& client) { return dumped_picture(client, folder_); }
    // Releases what a test acquired even when it fails half-way.
    void TearDown() override {
        for (WindowHandle window : acquired_) release_wgc_session(window);
    }
    void acquire(WindowHandle window) {
        acquired_.push_back(window);
        acquire_wgc_session(window);
    }
    TempFolder folder_;
    std::vector<WindowHandle> acquired_;
};
TV_ON_BOTH_DESKS(Session);

bool shows(WindowHandle window, const std::vector<std::uint8_t>& pixels) {
    auto frame = grab_session_frame(window);
    return frame && client_part(*frame, window) == pixels;
}

TEST_P(Session, KeepsTheCoveredWindowsLatestPicture) {
    FakeClient client({"--position", "100,100", "--size", "300x320", "--board", "10,10,30"});
    ASSERT_TRUE(client.ready());
    acquire(client.window());
    FakeClient cover({"--position", "150,150", "--size", "300x300", "--background", "000000"});
    ASSERT_TRUE(cover.ready());
    EXPECT_TRUE(testdata::eventually([&] { return shows(client.window(), dump(client)); }));
    ASSERT_EQ(client.command("fen 9/9/9/9/9/9/9/9/9/4K4"), "ok");
    auto moved = dump(client);
    // One frame per 100 ms at most: the new position is there within 300 ms.
    EXPECT_TRUE(testdata::eventually([&] { return shows(client.window(), moved); },
                                     std::chrono::milliseconds(300)));
    auto frame = session_latest_frame(client.window());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pixels.size(), std::size_t(frame->width) * frame->height * 4);
}

TEST_P(Session, OneReleaseEndsWhatTwoAcquiresStarted) {
    FakeClient client;
    ASSERT_TRUE(client.ready());
    acquire(client.window());
    acquire(client.window());
    EXPECT_TRUE(session_latest_frame(client.window()));
    release_wgc_session(client.window());
    EXPECT_FALSE(session_latest_frame(client.window()));
    EXPECT_EQ(grab_session_frame(client.window()).error(),
              AppError::screenshot("WGC 会话无可用帧"));
    // Without a session ensure makes none.
    ensure_window_session(client.window());
    EXPECT_FALSE(session_latest_frame(client.window()));
}

TEST_P(Session, LivesThroughIconifyAndEndsWithTheWindow) {
    FakeClient client;
    ASSERT_TRUE(client.ready());
    acquire(client.window());
    ASSERT_TRUE(grab_session_frame(client.window()));
    ASSERT_EQ(client.command("iconify"), "ok");
    ASSERT_TRUE(testdata::eventually([&] { return platform::window_iconic(client.window()); }));
    EXPECT_EQ(grab_session_frame(client.window()).error(),
              AppError::screenshot("窗口已最小化，无法截图"));
    ASSERT_EQ(client.command("restore"), "ok");
    EXPECT_TRUE(testdata::eventually([&] { return shows(client.window(), dump(client)); }));

    LogCapture log;
    WindowHandle window = client.window();
    client.kill();
    // The ended session's last frame is no new capture.
    EXPECT_TRUE(testdata::eventually([&] { return !session_latest_frame(window); }));
    ensure_window_session(window);
    EXPECT_TRUE(log.has("WGC 常驻会话启动失败，截图将走一次性捕获兜底: "));
    EXPECT_FALSE(session_latest_frame(window));
}

TEST_P(Session, ASessionWithoutFramesGivesNoneAfterItsWait) {
    FakeClient hidden({"--unmapped"});
    ASSERT_TRUE(hidden.ready());
    acquire(hidden.window());
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(grab_session_frame(hidden.window()).error(),
              AppError::screenshot("WGC 会话无可用帧"));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace tv
