#include "app/automation/window_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/testing/desk_fixture.h"
#include "app/testing/fake_client.h"
#include "app/testing/window_props.h"

namespace tv {
namespace {

using testdata::FakeClient;

class WindowList : public testdata::OnDesk {};
TV_ON_BOTH_DESKS(WindowList);

std::vector<std::string> listed_titles() {
    std::vector<std::string> titles;
    for (const Json& record : list_top_windows()) titles.push_back(record["title"]);
    return titles;
}

TEST_P(WindowList, ListsOnlyOtherProgramsApplicationWindows) {
    EXPECT_EQ(list_top_windows(), Json::array());
    testdata::OwnWindow own("本程序");
    testdata::OwnWindow own_dialog("本程序对话框", own.window());
    FakeClient first({"--title", "第一", "--position", "100,100", "--class", "Game"});
    FakeClient second({"--title", "第二", "--position", "300,100"});
    ASSERT_TRUE(first.ready() && second.ready());
    std::vector<std::unique_ptr<FakeClient>> left_out;
    const std::vector<std::vector<std::string>> excluded = {
        {"--title", "owned", "--owner", std::to_string(first.window())},
        {"--title", "tool", "--tool"},
        {"--title", "topmost", "--topmost"},
        {"--title", "no-activate", "--no-activate"},
        {"--title", "dialog", "--dialog"},
        {"--title", "box", "--class", "#32770"},
        {"--untitled"},
        {"--title", "hidden", "--unmapped"},
    };
    for (const auto& args : excluded) {
        left_out.push_back(std::make_unique<FakeClient>(args));
        ASSERT_TRUE(left_out.back()->ready());
    }
    // A title that begins with a NUL is an empty one.
    left_out.push_back(std::make_unique<FakeClient>(std::vector<std::string>{"--title", "nul"}));
    ASSERT_TRUE(left_out.back()->ready());
    testdata::set_utf8_property(left_out.back()->window(), "_NET_WM_NAME", std::string("\0nul", 4));
    EXPECT_EQ(listed_titles(), (std::vector<std::string>{"第二", "第一"}));
    ASSERT_EQ(first.command("raise"), "ok");
    EXPECT_TRUE(testdata::eventually([&] {
        return listed_titles() == std::vector<std::string>{"第一", "第二"};
    }));

    Json record = list_top_windows()[0];
    // Members in key order, className first and title last.
    EXPECT_EQ(record.dump().substr(0, 13), R"({"className":)");
    EXPECT_EQ(record["className"], "Game");
    EXPECT_EQ(record["hwnd"], first.window());
    EXPECT_EQ(record["minimized"], false);
    auto outer = platform::window_outer_rect(first.window()).value();
    EXPECT_EQ(record["rect"], rect_json(outer));
    EXPECT_EQ(record["rect"].dump(), "{\"bottom\":" + std::to_string(outer.bottom) +
                                         ",\"left\":" + std::to_string(outer.left) +
                                         ",\"right\":" + std::to_string(outer.right) +
                                         ",\"top\":" + std::to_string(outer.top) + "}");
}

TEST_P(WindowList, AMinimisedWindowIsListedAsSuch) {
    FakeClient client({"--title", "最小化"});
    ASSERT_TRUE(client.ready());
    ASSERT_EQ(client.command("iconify"), "ok");
    ASSERT_TRUE(testdata::eventually([&] { return platform::window_iconic(client.window()); }));
    Json list = list_top_windows();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["minimized"], true);
}

}  // namespace
}  // namespace tv
