#include "app/platform/window_ping.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/testing/desk_fixture.h"
#include "app/testing/fake_client.h"

namespace tv::platform {
namespace {

using namespace std::chrono_literals;
using testdata::FakeClient;

class WindowPing : public testdata::OnDesk {};
TV_ON_BOTH_DESKS(WindowPing);

TEST_P(WindowPing, IsAnsweredExceptWhileTheClientHangs) {
    FakeClient client;
    ASSERT_TRUE(client.ready());
    EXPECT_EQ(ping_window(client.window(), 3000ms), PingAnswer::Answered);
    ASSERT_EQ(client.command("hang 1500"), "ok");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ping_window(client.window(), 500ms), PingAnswer::NoAnswer);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
    // Once awake it answers again, a later ping and not the one it missed.
    EXPECT_EQ(ping_window(client.window(), 3000ms), PingAnswer::Answered);
}

TEST_P(WindowPing, TellsAWindowWithoutThePingOrGone) {
    FakeClient client;
    ASSERT_TRUE(client.ready());
    FakeClient with_child({"--edit", "0,0,10,10"});
    ASSERT_TRUE(with_child.ready());
    auto edit = child_windows(with_child.window());
    ASSERT_EQ(edit.size(), 1u);
    EXPECT_EQ(ping_window(edit.front(), 100ms), PingAnswer::NoPingProtocol);
    WindowHandle gone = client.window();
    client.kill();
    ASSERT_TRUE(testdata::eventually([&] { return !window_exists(gone); }));
    EXPECT_EQ(ping_window(gone, 100ms), PingAnswer::Gone);
    EXPECT_EQ(ping_window(0, 100ms), PingAnswer::Gone);
}

}  // namespace
}  // namespace tv::platform
