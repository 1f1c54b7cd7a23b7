#include "app/automation/target_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/testing/desk_fixture.h"
#include "app/testing/fake_client.h"

namespace tv {
namespace {

using testdata::FakeClient;

class TargetWindow : public testdata::OnDesk {};
TV_ON_BOTH_DESKS(TargetWindow);

const AppError kMissing = AppError::bad_request("缺少 hwnd 或 title 参数");

AppError not_found(const std::string& title) {
    return AppError::automation("未找到「" + title + "」窗口，请确认应用已打开");
}

TEST_P(TargetWindow, ResolvesByHandleOrTitle) {
    FakeClient main({"--title", "对局 主窗口", "--class", "JieqiMain"});
    ASSERT_TRUE(main.ready());
    FakeClient owned({"--title", "对局 设置", "--owner", std::to_string(main.window())});
    ASSERT_TRUE(owned.ready());
    WindowHandle gone = 0;
    {
        FakeClient closed({"--title", "closed"});
        ASSERT_TRUE(closed.ready());
        gone = closed.window();
    }
    ASSERT_TRUE(testdata::eventually([&] { return !platform::window_exists(gone); }));
    struct Case {
        const char* name;
        Json args;
        Result<WindowHandle> result;
    };
    const Case cases[] = {
        {"hwnd 0 goes by title", {{"hwnd", 0}, {"title", "对局 主窗口"}}, main.window()},
        {"a fraction goes by title", {{"hwnd", 1.5}, {"title", "对局 主窗口"}}, main.window()},
        {"a live hwnd wins, as its owner",
         {{"hwnd", owned.window()}, {"title", "nothing"}},
         main.window()},
        {"a closed hwnd without title", {{"hwnd", gone}}, kMissing},
        {"a closed hwnd with title", {{"hwnd", gone}, {"title", "对局 设置"}}, main.window()},
        {"null", nullptr, kMissing},
        {"an empty object", Json::object(), kMissing},
        {"a numeric title", {{"title", 5}}, kMissing},
        {"an array", Json::array({1}), kMissing},
        {"a pattern with an empty class",
         {{"title", "对局*窗口"}, {"className", ""}},
         main.window()},
        {"a pattern finds the owned one's owner", {{"title", "*设置"}}, main.window()},
        {"a class and its pattern",
         {{"title", "对局*"}, {"className", "JieqiMain"}},
         main.window()},
        {"nothing of the title", {{"title", "无此窗口"}}, not_found("无此窗口")},
    };
    for (const Case& c : cases) {
        auto result = resolve_target_window(c.args);
        if (c.result) {
            ASSERT_TRUE(result) << c.name << ": " << result.error().text();
            EXPECT_EQ(*result, *c.result) << c.name;
        } else {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error(), c.result.error()) << c.name;
        }
    }
}

TEST_P(TargetWindow, AQuestionMarkAloneIsLiteralAndFindsHiddenWindows) {
    FakeClient hidden({"--title", "A?C", "--unmapped"});
    FakeClient shown({"--title", "ABC", "--class", "Lit"});
    ASSERT_TRUE(hidden.ready() && shown.ready());
    EXPECT_EQ(resolve_target_window({{"title", "A?C"}}).value(), hidden.window());
    // With a class it is a pattern over the visible windows of that class.
    EXPECT_EQ(resolve_target_window({{"title", "A?C"}, {"className", "Lit"}}).value(),
              shown.window());
    // The pattern search leaves hidden and untitled windows out.
    EXPECT_EQ(find_target_window("A*C").value(), shown.window());
    FakeClient untitled({"--untitled"});
    ASSERT_TRUE(untitled.ready());
    // The untitled one is on top, the hidden one never shows.
    EXPECT_EQ(find_target_window("*").value(), shown.window());
}

TEST_P(TargetWindow, TheClassSearchTakesItsOnlyWindowOrCountsThem) {
    FakeClient one({"--title", "第一局", "--class", "Solo"});
    ASSERT_TRUE(one.ready());
    EXPECT_EQ(enum_top_windows("其他", "Solo").value(), one.window());
    EXPECT_EQ(enum_top_windows("", "Solo").value(), one.window());
    EXPECT_EQ(enum_top_windows("x", "NoSuchClass").error(), not_found("x"));
    EXPECT_EQ(enum_top_windows("x", "").error(), not_found("x"));

    std::vector<std::unique_ptr<FakeClient>> three;
    for (const char* title : {"甲", "乙", "丙"}) {
        three.push_back(std::make_unique<FakeClient>(
            std::vector<std::string>{"--title", title, "--class", "Trio"}));
        ASSERT_TRUE(three.back()->ready());
    }
    FakeClient untitled({"--untitled", "--class", "Trio"});
    FakeClient hidden({"--title", "丁", "--class", "Trio", "--unmapped"});
    ASSERT_TRUE(untitled.ready() && hidden.ready());
    EXPECT_EQ(enum_top_windows("戊", "Trio").error(),
              AppError::automation("找到 3 个「Trio」窗口但标题都不匹配，请重新选择目标窗口"));
    EXPECT_EQ(enum_top_windows("乙", "Trio").value(), three[1]->window());
    EXPECT_EQ(enum_top_windows("丁", "Trio").error().text().substr(0, 8), "找到 3");
}

TEST_P(TargetWindow, OwnerChainsEndEightLinksUp) {
    std::vector<std::unique_ptr<FakeClient>> chain;
    chain.push_back(std::make_unique<FakeClient>(std::vector<std::string>{"--title", "link 0"}));
    for (int link = 1; link <= 10; ++link) {
        ASSERT_TRUE(chain.back()->ready());
        chain.push_back(std::make_unique<FakeClient>(
            std::vector<std::string>{"--title", "link " + std::to_string(link), "--owner",
                                     std::to_string(chain.back()->window())}));
    }
    ASSERT_TRUE(chain.back()->ready());
    EXPECT_EQ(enum_owned_windows(chain[2]->window()), chain[0]->window());
    EXPECT_EQ(enum_owned_windows(chain[10]->window()), chain[2]->window());
    EXPECT_EQ(enum_owned_windows(chain[0]->window()), chain[0]->window());
    EXPECT_EQ(resolve_target_window({{"title", "link 2"}}).value(), chain[0]->window());
}

TEST_P(TargetWindow, TellsDialogLikeWindowsAndReadsNames) {
    FakeClient plain({"--title", "平", "--class", "Plain"});
    FakeClient dialog({"--dialog"});
    FakeClient box({"--class", "#32770"});
    FakeClient owned({"--owner", std::to_string(plain.window())});
    ASSERT_TRUE(plain.ready() && dialog.ready() && box.ready() && owned.ready());
    EXPECT_FALSE(window_class_matches(plain.window()));
    EXPECT_TRUE(window_class_matches(dialog.window()));
    EXPECT_TRUE(window_class_matches(box.window()));
    EXPECT_TRUE(window_class_matches(owned.window()));
    EXPECT_TRUE(window_is_dialog_like(plain.window(), "#32770"));
    EXPECT_FALSE(window_is_dialog_like(plain.window(), "#3277"));
    auto names = validate_window_handle(plain.window());
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::pair<std::string, std::string>{"平", "Plain"}));
    WindowHandle gone = plain.window();
    plain.kill();
    ASSERT_TRUE(testdata::eventually([&] { return !platform::window_exists(gone); }));
    EXPECT_FALSE(window_class_matches(gone));
    EXPECT_EQ(validate_window_handle(gone).error(), AppError::automation("无效的窗口句柄"));
}

}  // namespace
}  // namespace tv
