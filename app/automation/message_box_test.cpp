#include "app/automation/message_box.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/automation/command_desk_testing.h"
#include "app/automation/message_box_commands.h"
#include "app/testing/fake_client.h"
#include "app/testing/window_props.h"

namespace tv {
namespace {

using platform::WindowHandle;
using testdata::FakeClient;

class MessageBoxes : public CommandDesk {
  protected:
    MessageBoxes() { register_message_box_commands(router_); }
    // Opens a box on the client and gives its window and buttons, once the box can be found: a
    // loaded window manager lists the new box a moment after the client has shown it.
    Json open_box(FakeClient& client, const std::string& title, const std::string& ids,
                  bool hidden = false) {
        EXPECT_EQ(client.command("msgbox \"" + title + "\" " + ids + (hidden ? " hidden" : "")),
                  "ok");
        Json box = client.wait_event("box");
        EXPECT_TRUE(testdata::eventually([&] {
            return call("automation_has_message_box", {{"parentHwnd", client.window()}}).json ==
                   "true";
        }));
        return box;
    }
};
TV_ON_BOTH_DESKS(MessageBoxes);

TEST_P(MessageBoxes, ReadsTheRequestInItsOrder) {
    FakeClient owner({"--title", "对局"});
    ASSERT_TRUE(owner.ready());
    struct Case {
        const char* name;
        Json options;
        std::optional<WindowHandle> owner;
        std::optional<std::string> title;
    };
    const Case cases[] = {
        {"null", nullptr, {}, {}},
        {"an empty object", Json::object(), {}, {}},
        {"an array", Json::array({1}), {}, {}},
        {"parentHwnd 0 turns the filter off", {{"parentHwnd", 0}, {"parentTitle", "对局"}}, {}, {}},
        {"parentHwnd as a string",
         {{"parentHwnd", "5"}, {"parentTitle", "对局"}},
         owner.window(),
         {}},
        {"parentHwnd with a fraction",
         {{"parentHwnd", 5.5}, {"parentTitle", "对局"}},
         owner.window(),
         {}},
        {"parentHwnd", {{"parentHwnd", 77}}, 77, {}},
        {"a parentTitle naming nothing", {{"parentTitle", "无此窗口"}}, {}, {}},
        {"messageBoxTitle no string", {{"messageBoxTitle", 3}, {"title", "Result"}}, {}, {}},
        {"messageBoxTitle empty", {{"messageBoxTitle", ""}, {"title", "Result"}}, {}, ""},
        {"title", {{"title", "Result"}}, {}, "Result"},
    };
    for (const Case& c : cases) {
        MessageBoxRequest request = read_message_box_request(c.options);
        EXPECT_EQ(request.owner, c.owner) << c.name;
        EXPECT_EQ(request.title, c.title) << c.name;
    }
}

TEST_P(MessageBoxes, FindsTheBoxOfAnOwnerByTitle) {
    const Reply none = call("automation_has_message_box", nullptr);
    EXPECT_EQ(none.json, "false");
    EXPECT_EQ(call("automation_find_message_box", nullptr).json, "\"未找到MessageBox窗口\"");
    EXPECT_EQ(call("automation_click_message_box_button", {{"button", "bogus"}}).json,
              "\"未找到MessageBox窗口\"");
    EXPECT_EQ(call("automation_click_message_box_button", nullptr).json, "\"缺少 button 参数\"");
    EXPECT_EQ(call("automation_click_message_box_button", Json::array()).json,
              "\"缺少 button 参数\"");
    EXPECT_EQ(call("automation_click_message_box_button", {{"button", 1}}).json,
              "\"缺少 button 参数\"");

    FakeClient first({"--title", "第一局"});
    FakeClient second({"--title", "第二局"});
    ASSERT_TRUE(first.ready() && second.ready());
    WindowHandle first_box = open_box(first, "Result: red wins", "1")["window"];
    WindowHandle second_box = open_box(second, "New game?", "6,7", true)["window"];
    auto found = [&](Json options) {
        Reply reply = call("automation_find_message_box", std::move(options));
        return reply.ok ? Json::parse(reply.json)["hwnd"].get<WindowHandle>() : WindowHandle(0);
    };
    EXPECT_EQ(found({{"parentHwnd", first.window()}}), first_box);
    EXPECT_EQ(found({{"parentHwnd", second.window()}}), second_box);  // hidden, yet counted
    EXPECT_EQ(found({{"parentTitle", "第二*"}}), second_box);
    EXPECT_EQ(found({{"parentHwnd", first_box}}), first_box);  // the box as its own owner
    EXPECT_EQ(found({{"title", "red"}}), first_box);
    EXPECT_EQ(found({{"messageBoxTitle", "game"}}), second_box);
    EXPECT_EQ(found({{"title", "RED"}}), 0);
    EXPECT_EQ(found({{"parentHwnd", first.window()}, {"title", "game"}}), 0);
    EXPECT_EQ(call("automation_has_message_box", {{"title", "New"}}).json, "true");
}

TEST_P(MessageBoxes, PressesTheNamedButtonWithoutThePointer) {
    FakeClient client({"--title", "对局"});
    ASSERT_TRUE(client.ready());
    // The manager gives the new client the focus in its own time; the clicks must leave it there.
    if (managed()) {
        ASSERT_TRUE(
            testdata::eventually([&] { return platform::foreground_window() == client.window(); }));
    }
    auto pointer = testdata::pointer_position();
    WindowHandle foreground = platform::foreground_window();
    struct Case {
        std::string name;
        int id;
    };
    const Case cases[] = {{"ok", 1}, {"CANCEL", 2}, {"Retry", 4},  {"yes", 6},
                          {"NO", 7}, {"close", 8},  {"O\u212A", 1}};
    for (const Case& c : cases) {
        open_box(client, "Box", "1,2,4,6,7,8");
        Reply reply = call("automation_click_message_box_button",
                           {{"button", c.name}, {"parentHwnd", client.window()}});
        EXPECT_EQ(reply.json, R"({"clicked":true})") << c.name;
        Json pressed = client.wait_event("button");
        EXPECT_EQ(pressed.value("id", -1), c.id) << c.name;
        EXPECT_TRUE(testdata::eventually([&] {
            return call("automation_has_message_box", {{"parentHwnd", client.window()}}).json ==
                   "false";
        }));
    }
    EXPECT_EQ(testdata::pointer_position(), pointer);
    EXPECT_EQ(platform::foreground_window(), foreground);

    open_box(client, "Only OK", "1");
    EXPECT_EQ(call("automation_click_message_box_button", {{"button", " ok"}}).json,
              "\"未知的MessageBox按钮:  ok\"");
    EXPECT_EQ(call("automation_click_message_box_button", {{"button", "retry"}}).json,
              "\"未找到对话框按钮\"");
}

TEST_P(MessageBoxes, AHungOrVanishingBoxFailsTheClick) {
    FakeClient client;
    ASSERT_TRUE(client.ready());
    open_box(client, "Busy", "1");
    ASSERT_EQ(client.command("hang 5000"), "ok");
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(call("automation_click_message_box_button", {{"button", "ok"}}).json,
              "\"点击MessageBox按钮失败（目标窗口可能已无响应）\"");
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(2900));

    FakeClient other;
    ASSERT_TRUE(other.ready());
    open_box(other, "Leaving", "1");
    ASSERT_EQ(other.command("hang 5000"), "ok");
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.kill();
    });
    Reply reply =
        call("automation_click_message_box_button", {{"button", "ok"}, {"title", "Leaving"}});
    killer.join();
    EXPECT_FALSE(reply.ok);
}

}  // namespace
}  // namespace tv
