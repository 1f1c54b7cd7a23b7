#include "app/system/capture_commands.h"

#include <gtest/gtest.h>

#include "app/platform/windows.h"
#include "app/shell/base64.h"
#include "app/shell/log_capture_testing.h"
#include "app/shell/router_testing.h"
#include "app/testing/desk_fixture.h"
#include "app/testing/fake_client.h"

namespace tv {
namespace {

using platform::WindowHandle;
using testdata::FakeClient;

class CaptureCommands : public testdata::OnDesk {
  protected:
    CaptureCommands() : runtime_(1), router_(runtime_) { register_capture_commands(router_); }
    Reply call(std::string_view name, Json args = Json::object()) {
        return invoke_and_wait(router_, name, std::move(args));
    }
    Runtime runtime_;
    Router router_;
};
TV_ON_BOTH_DESKS(CaptureCommands);

TEST_P(CaptureCommands, CapturesAWindowAsBase64Jpeg) {
    FakeClient client({"--size", "200x150"});
    ASSERT_TRUE(client.ready());
    Reply reply = call("os_capture_screen", {{"options", {{"hwnd", client.window()}}}});
    ASSERT_TRUE(reply.ok) << reply.json;
    Json answer = Json::parse(reply.json);
    ASSERT_EQ(answer.size(), 1u);
    std::string text = answer["base64"];
    EXPECT_EQ(text.size() % 4, 0u);
    auto jpeg = base64_decode(text);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->substr(0, 2), "\xFF\xD8");
}

TEST_P(CaptureCommands, ACaptureNeedsAHandle) {
    const Json cases[] = {
        {{"hwnd", 0}},    {{"hwnd", "1"}}, {{"hwnd", 1.5}},
        Json::object(),   nullptr,         {{"hwnd", 9223372036854775808u}},
        Json::array({1}),
    };
    for (const Json& options : cases) {
        EXPECT_EQ(call("os_capture_screen", {{"options", options}}).json, "\"缺少 hwnd 参数\"")
            << options;
    }
    EXPECT_EQ(call("os_capture_screen").json, "\"缺少 hwnd 参数\"");
}

TEST_P(CaptureCommands, SessionsOfClosedWindowsAreOnlyLogged) {
    WindowHandle gone = 0;
    {
        FakeClient closed;
        ASSERT_TRUE(closed.ready());
        gone = closed.window();
    }
    ASSERT_TRUE(testdata::eventually([&] { return !platform::window_exists(gone); }));
    LogCapture log;
    Reply acquired = call("wgc_session_acquire", {{"hwnd", gone}});
    EXPECT_TRUE(acquired.ok);
    EXPECT_EQ(acquired.json, "null");
    EXPECT_TRUE(log.has("ERROR"));
    EXPECT_TRUE(log.has("WGC 常驻会话启动失败，截图将走一次性捕获兜底: "));
    EXPECT_EQ(call("wgc_session_release", {{"hwnd", gone}}).json, "null");
    // A capture of the closed window fails behind its label, the program goes on.
    Reply captured = call("os_capture_screen", {{"options", {{"hwnd", gone}}}});
    EXPECT_FALSE(captured.ok);
    EXPECT_TRUE(captured.json.starts_with("\"恢复后窗口WGC: ")) << captured.json;
}

TEST_P(CaptureCommands, AWindowDestroyedDuringACaptureGivesALabelledError) {
    FakeClient client;
    ASSERT_TRUE(client.ready());
    ASSERT_TRUE(call("wgc_session_acquire", {{"hwnd", client.window()}}).ok);
    WindowHandle window = client.window();
    std::thread killer([&] { client.kill(); });
    for (int i = 0; i < 5; ++i) {
        Reply reply = call("os_capture_screen", {{"options", {{"hwnd", window}}}});
        EXPECT_TRUE(reply.ok || reply.json.starts_with("\"恢复后窗口WGC: ")) << reply.json;
    }
    killer.join();
    call("wgc_session_release", {{"hwnd", window}});
}

}  // namespace
}  // namespace tv
