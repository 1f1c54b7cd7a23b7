#include "app/system/other_window_commands.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/platform/windows.h"
#include "app/shell/router_testing.h"
#include "app/testing/desk_fixture.h"
#include "app/testing/fake_client.h"
#include "app/testing/window_props.h"

namespace tv {
namespace {

using platform::WindowHandle;
using testdata::FakeClient;

class OtherWindowCommands : public testdata::OnDesk {
  protected:
    OtherWindowCommands() : runtime_(1), router_(runtime_) {
        register_other_window_commands(router_);
    }
    Reply call(std::string_view name, Json args = Json::object()) {
        return invoke_and_wait(router_, name, std::move(args));
    }
    Json validate(Json options) {
        return Json::parse(call("os_validate_window", {{"options", options}}).json);
    }

    Runtime runtime_;
    Router router_;
};
TV_ON_BOTH_DESKS(OtherWindowCommands);

Json validated(const FakeClient& client, const std::string& title, const std::string& class_name) {
    return {{"className", class_name},
            {"hwnd", client.window()},
            {"minimized", false},
            {"title", title}};
}

TEST_P(OtherWindowCommands, ValidatesAHandleOrFindsTheWindowAgain) {
    FakeClient main({"--title", "ABC", "--class", "Game"});
    ASSERT_TRUE(main.ready());
    FakeClient dialog({"--title", "设置", "--owner", std::to_string(main.window())});
    FakeClient short_title({"--title", "AC", "--class", "Other"});
    FakeClient lone({"--title", "AC", "--class", "Lone"});
    ASSERT_TRUE(dialog.ready() && short_title.ready() && lone.ready());
    const Json main_record = validated(main, "ABC", "Game");
    const std::string gone_text = "\"窗口不存在，请重新选择\"";
    struct Case {
        const char* name;
        Json options;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {"an owned window gives its owner whatever the pattern",
         {{"hwnd", dialog.window()}, {"title", "zzz"}, {"className", "None"}},
         main_record.dump()},
        {"a handle that fits",
         {{"hwnd", main.window()}, {"title", "A?C"}, {"className", "Game"}},
         main_record.dump()},
        {"a handle alone", {{"hwnd", main.window()}}, main_record.dump()},
        {"empty texts count as none",
         {{"hwnd", main.window()}, {"title", ""}, {"className", ""}},
         main_record.dump()},
        {"a handle that does not fit falls back to the search",
         {{"hwnd", short_title.window()}, {"title", "A?C"}, {"className", "Game"}},
         main_record.dump()},
        {"the only titled window of the class stands in for the pattern",
         {{"hwnd", lone.window()}, {"title", "A?C"}, {"className", "Lone"}},
         validated(lone, "AC", "Lone").dump()},
        {"a pattern without a class goes by title", {{"title", "AB*"}}, main_record.dump()},
        {"no title of the class",
         {{"hwnd", short_title.window()}, {"title", "A?C"}, {"className", "NoSuch"}},
         "\"未找到「A?C」窗口，请确认应用已打开\""},
        {"hwnd 0", {{"hwnd", 0}}, gone_text},
        {"hwnd -5", {{"hwnd", -5}}, gone_text},
        {"hwnd 12.0", {{"hwnd", 12.0}}, gone_text},
        {"an empty object", Json::object(), gone_text},
        {"null", nullptr, gone_text},
        {"a handle that does not fit and no pattern",
         {{"hwnd", short_title.window()}, {"className", "Game"}},
         gone_text},
    };
    for (const Case& c : cases) {
        Reply reply = call("os_validate_window", {{"options", c.options}});
        EXPECT_EQ(reply.json, c.reply) << c.name;
    }
}

TEST_P(OtherWindowCommands, TellsLiveAndClosedWindows) {
    testdata::OwnWindow own("本程序");
    WindowHandle gone = 0;
    {
        FakeClient closed;
        ASSERT_TRUE(closed.ready());
        gone = closed.window();
    }
    ASSERT_TRUE(testdata::eventually([&] { return !platform::window_exists(gone); }));
    EXPECT_EQ(call("os_window_exists", {{"hwnd", own.window()}}).json, "true");
    for (WindowHandle window : {gone, WindowHandle(0)}) {
        EXPECT_EQ(call("os_window_exists", {{"hwnd", window}}).json, "false");
        EXPECT_EQ(call("os_is_window_elevated", {{"hwnd", window}}).json, "false");
    }
    EXPECT_EQ(call("os_is_window_elevated", {{"hwnd", own.window()}}).json,
              geteuid() == 0 ? "true" : "false");
}

TEST_P(OtherWindowCommands, DescribesTheForegroundWindow) {
    testdata::OwnWindow own("本程序");
    ASSERT_TRUE(testdata::eventually([&] { return platform::activate_window(own.window()); }));
    Json self = Json::parse(call("os_get_window_at_mouse").json);
    EXPECT_EQ(self["hwnd"], own.window());
    EXPECT_EQ(self["isSelf"], true);
    EXPECT_EQ(self["isDialog"], false);
    EXPECT_EQ(self["title"], "本程序");

    FakeClient main({"--title", "对局", "--class", "Game"});
    ASSERT_TRUE(main.ready());
    FakeClient dialog({"--title", "设置", "--owner", std::to_string(main.window())});
    ASSERT_TRUE(dialog.ready());
    ASSERT_TRUE(testdata::eventually([&] { return platform::activate_window(dialog.window()); }));
    Json owner = Json::parse(call("os_get_window_at_mouse").json);
    auto outer = platform::window_outer_rect(main.window()).value();
    Json rect = {
        {"left", outer.left}, {"top", outer.top}, {"right", outer.right}, {"bottom", outer.bottom}};
    EXPECT_EQ(owner, (Json{{"className", "Game"},
                           {"hwnd", main.window()},
                           {"isDialog", false},
                           {"isSelf", false},
                           {"rect", rect},
                           {"title", "对局"}}));
}

TEST_P(OtherWindowCommands, ListsWindowsAndTheirIcons) {
    testdata::OwnWindow own("本程序");
    FakeClient client({"--title", "对局"});
    ASSERT_TRUE(client.ready());
    Reply windows = call("os_get_windows");
    ASSERT_TRUE(windows.ok);
    EXPECT_EQ(call("os_get_alt_tab_windows").json, windows.json);
    Json list = Json::parse(windows.json);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["hwnd"], client.window());

    WindowHandle gone = own.window() + 12345;
    Json icons = Json::parse(
        call("os_get_window_icons", {{"hwnds", {client.window(), client.window(), gone}}}).json);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_FALSE(icons[std::to_string(client.window())].get<std::string>().empty());
    EXPECT_EQ(icons[std::to_string(gone)], "");
    EXPECT_EQ(call("os_get_window_icons", {{"hwnds", Json::array()}}).json, "{}");
}

}  // namespace
}  // namespace tv
