#include "app/automation/mouse_input.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "app/automation/command_desk_testing.h"
#include "app/platform/pointer_input.h"
#include "app/testing/fake_client.h"
#include "app/testing/window_props.h"

namespace tv {
namespace {

using platform::Point;
using platform::WindowHandle;
using testdata::FakeClient;

// A pointer that logs what it is asked and fails the warp or button event numbered on cue.
struct FakeMouse {
    std::vector<std::string> log;
    int warps = 0, buttons = 0;
    int failing_warp = 0, failing_button = 0;
    bool knows_position = true;

    MouseInput input() {
        return {[this]() -> std::optional<Point> {
                    if (!knows_position) return std::nullopt;
                    return Point{7, 8};
                },
                [this](Point p) {
                    if (++warps == failing_warp) return false;
                    log.push_back("warp " + std::to_string(p.x) + "," + std::to_string(p.y));
                    return true;
                },
                [this](bool down) {
                    if (++buttons == failing_button) return false;
                    log.push_back(down ? "down" : "up");
                    return true;
                }};
    }
};

class MouseCommands : public ::testing::Test {
  protected:
    MouseCommands() : runtime_(1), router_(runtime_) {}
    void SetUp() override {
        register_mouse_input_commands(router_, mouse_.input(), [this](std::chrono::milliseconds s) {
            mouse_.log.push_back("wait " + std::to_string(s.count()));
        });
        router_.manage(
            std::make_shared<AppState>(JsonStore{}, JsonStore{}, JsonStore{}, JsonStore{}));
    }
    Reply call(std::string_view name, Json options) {
        return invoke_and_wait(router_, name, {{"options", std::move(options)}});
    }
    // Screen points of a move: the default source and destination with `changes` over them.
    Json move(Json changes) {
        Json options = {{"fromX", 10},
                        {"fromY", 20},
                        {"toX", 50},
                        {"toY", 60},
                        {"useAbsoluteScreenCoords", true}};
        options.update(changes);
        return options;
    }
    Runtime runtime_;
    Router router_;
    FakeMouse mouse_;
};

TEST_F(MouseCommands, AMoveFollowsTheTimelineAndPutsThePointerBack) {
    EXPECT_EQ(call("automation_move_mouse_move", move(Json::object())).json, R"({"ok":true})");
    EXPECT_EQ(mouse_.log, (std::vector<std::string>{"warp 10,20", "wait 100", "down", "wait 60",
                                                    "up", "wait 100", "warp 50,60", "wait 100",
                                                    "down", "wait 60", "up", "warp 7,8"}));
    mouse_.log.clear();
    EXPECT_EQ(call("automation_move_mouse_click",
                   {{"x", 3}, {"y", 4}, {"speedFactor", 2}, {"useAbsoluteScreenCoords", true}})
                  .json,
              R"({"ok":true})");
    EXPECT_EQ(mouse_.log,
              (std::vector<std::string>{"warp 3,4", "wait 200", "down", "wait 120", "up"}));
}

TEST_F(MouseCommands, OptionsAreReadLeniently) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const std::string longest = std::to_string(std::chrono::milliseconds::max().count());
    // Each case: the changed options, the first warp and the waits in order.
    const std::tuple<Json, std::string, std::vector<std::string>> cases[] = {
        {{{"speedFactor", 0}}, "warp 10,20", {"100", "60", "100", "100", "60"}},
        {{{"speedFactor", 25}}, "warp 10,20", {"2000", "1200", "2000", "2000", "1200"}},
        {{{"speedFactor", 2.5}}, "warp 10,20", {"100", "60", "100", "100", "60"}},
        {{{"speedFactor", "3"}}, "warp 10,20", {"100", "60", "100", "100", "60"}},
        {{{"speedFactor", -2}}, "warp 10,20", {"100", "60", "100", "100", "60"}},
        {{{"delay", 0}}, "warp 10,20", {"100", "60", "100", "60"}},
        {{{"delay", -5}}, "warp 10,20", {"100", "60", "100", "100", "60"}},
        {{{"delay", 50.5}}, "warp 10,20", {"100", "60", "100", "100", "60"}},
        {{{"delay", 30}, {"speedFactor", 2}}, "warp 10,20", {"200", "120", "60", "200", "120"}},
        // delay × speed saturates instead of wrapping round to a short wait.
        {{{"delay", kMax}, {"speedFactor", 2}},
         "warp 10,20",
         {"200", "120", longest, "200", "120"}},
        {{{"fromX", 10.5}}, "warp 0,20", {"100", "60", "100", "100", "60"}},
        {{{"fromX", 10.0}}, "warp 0,20", {"100", "60", "100", "100", "60"}},
        {{{"fromX", (std::int64_t(1) << 32) + 5}}, "warp 5,20", {"100", "60", "100", "100", "60"}},
        {{{"fromX", -3}}, "warp -3,20", {"100", "60", "100", "100", "60"}},
    };
    for (const auto& [changes, first, waits] : cases) {
        mouse_.log.clear();
        EXPECT_EQ(call("automation_move_mouse_move", move(changes)).json, R"({"ok":true})");
        std::vector<std::string> seen;
        for (const auto& line : mouse_.log) {
            if (line.starts_with("wait ")) seen.push_back(line.substr(5));
        }
        ASSERT_FALSE(mouse_.log.empty());
        EXPECT_EQ(mouse_.log.front(), first) << changes;
        EXPECT_EQ(seen, waits) << changes;
    }
}

TEST_F(MouseCommands, WithoutScreenCoordinatesATargetIsNeeded) {
    const Json cases[] = {
        {{"useAbsoluteScreenCoords", "true"}},
        {{"useAbsoluteScreenCoords", 1}},
        nullptr,
        Json::array({1, 2}),
    };
    for (const Json& options : cases) {
        for (const char* name : {"automation_move_mouse_move", "automation_move_mouse_click"}) {
            EXPECT_EQ(call(name, options).json, "\"缺少 hwnd 或 title 参数\"") << options;
        }
    }
    EXPECT_TRUE(mouse_.log.empty());
}

TEST_F(MouseCommands, APointerThatFailsStopsTheMove) {
    const std::string warp = "\"移动鼠标失败，请先松开鼠标\"";
    const std::string inject = "\"注入鼠标事件失败（可能有其他程序抢占输入）\"";
    std::vector<std::string> both = {"warp 10,20", "wait 100", "down", "wait 60", "up"};
    both.insert(both.end(), {"wait 100", "warp 50,60", "wait 100", "down", "wait 60", "up"});
    // Each case: failing warp, failing button, the reply, the log.
    const std::tuple<int, int, std::string, std::vector<std::string>> cases[] = {
        {1, 0, warp, {}},
        {2, 0, warp, {"warp 10,20", "wait 100", "down", "wait 60", "up", "wait 100"}},
        {3, 0, warp, both},
        {0, 1, inject, {"warp 10,20", "wait 100"}},
        // The down has gone out; no up follows.
        {0, 2, inject, {"warp 10,20", "wait 100", "down", "wait 60"}},
    };
    for (const auto& [failing_warp, failing_button, reply, log] : cases) {
        mouse_ = FakeMouse{};
        mouse_.failing_warp = failing_warp;
        mouse_.failing_button = failing_button;
        EXPECT_EQ(call("automation_move_mouse_move", move(Json::object())).json, reply);
        EXPECT_EQ(mouse_.log, log) << failing_warp << " " << failing_button;
    }
    mouse_ = FakeMouse{};
    mouse_.knows_position = false;
    EXPECT_EQ(call("automation_move_mouse_move", move(Json::object())).json,
              "\"无法获取鼠标位置\"");
    EXPECT_TRUE(mouse_.log.empty());
}

class RealClicks : public CommandDesk {
  protected:
    RealClicks() {
        register_mouse_input_commands(router_, real_mouse(), [this](std::chrono::milliseconds s) {
            waits_.push_back(s.count());
        });
    }
    // The focus these tests gave a client that is gone by now settles before the next test.
    void TearDown() override {
        auto settled = [] {
            WindowHandle front = platform::foreground_window();
            return front == 0 || platform::window_exists(front);
        };
        testdata::eventually(settled);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        testdata::eventually(settled);
    }
    std::vector<long long> waits_;
};
TV_ON_BOTH_DESKS(RealClicks);

// The client's press and release events, as (event window, x, y, sent) lines.
std::vector<std::string> button_log(FakeClient& client, int clicks) {
    std::vector<std::string> log;
    for (int i = 0; i < clicks * 2; ++i) {
        Json event = client.wait_event(i % 2 ? "release" : "press", {}, std::chrono::seconds(2));
        if (event.is_null()) {
            log.push_back("missing");
            continue;
        }
        log.push_back(std::to_string(event.value("window", 0L)) + " " +
                      std::to_string(event.value("x", -1)) + "," +
                      std::to_string(event.value("y", -1)) +
                      (event.value("send_event", true) ? " sent" : ""));
    }
    return log;
}

TEST_P(RealClicks, AMoveReachesAnIconifiedOrCoveredClient) {
    FakeClient client({"--title", "对局", "--position", "100,100", "--size", "300x300"});
    ASSERT_TRUE(client.ready());
    FakeClient cover({"--title", "其他", "--position", "100,100", "--size", "300x300"});
    ASSERT_TRUE(cover.ready());
    ASSERT_TRUE(platform::activate_window(cover.window()));
    const std::string w = std::to_string(client.window());
    // Under the window manager an iconified client is restored by the activation request; this
    // desk's own iconify races that request, so the restore is checked on the bare desk.
    std::vector<const char*> befores = {"raise"};
    if (!managed()) befores.push_back("iconify");
    for (const char* before : befores) {
        if (std::string(before) == "iconify") {
            ASSERT_EQ(client.command("iconify"), "ok");
            ASSERT_TRUE(
                testdata::eventually([&] { return platform::window_iconic(client.window()); }));
        }
        waits_.clear();
        ASSERT_TRUE(platform::warp_cursor({5, 6}));
        Reply reply =
            call("automation_move_mouse_move",
                 {{"title", "对局"}, {"fromX", 10}, {"fromY", 20}, {"toX", 50}, {"toY", 60}});
        EXPECT_EQ(reply.json, R"({"ok":true})") << before;
        EXPECT_EQ(button_log(client, 2), (std::vector<std::string>{w + " 10,20", w + " 10,20",
                                                                   w + " 50,60", w + " 50,60"}))
            << before;
        EXPECT_EQ(waits_, (std::vector<long long>{100, 60, 100, 100, 60})) << before;
        EXPECT_EQ(testdata::pointer_position(), (std::pair{5, 6})) << before;
        EXPECT_EQ(platform::foreground_window(), client.window()) << before;
        ASSERT_TRUE(platform::activate_window(cover.window()));
    }
    // A click leaves the pointer at its point.
    ASSERT_EQ(
        call("automation_move_mouse_click", {{"hwnd", client.window()}, {"x", 30}, {"y", 40}}).json,
        R"({"ok":true})");
    EXPECT_EQ(button_log(client, 1), (std::vector<std::string>{w + " 30,40", w + " 30,40"}));
    auto screen = platform::window_to_root(client.window(), {30, 40});
    ASSERT_TRUE(screen);
    EXPECT_EQ(testdata::pointer_position(), (std::pair{screen->x, screen->y}));
}

TEST_P(RealClicks, APointUnderAnotherProgramsTopmostWindowIsNotClicked) {
    if (!managed()) GTEST_SKIP() << "only a window manager keeps a window above";
    FakeClient client({"--title", "对局", "--position", "100,100", "--size", "300x300"});
    ASSERT_TRUE(client.ready());
    FakeClient above({"--topmost", "--position", "100,100", "--size", "100x100"});
    ASSERT_TRUE(above.ready());
    EXPECT_EQ(
        call("automation_move_mouse_move",
             {{"hwnd", client.window()}, {"fromX", 250}, {"fromY", 250}, {"toX", 20}, {"toY", 20}})
            .json,
        "\"目标窗口被其他窗口遮挡，未点击\"");
    EXPECT_TRUE(waits_.empty());
    // A point outside the client area is clicked as asked.
    EXPECT_EQ(
        call("automation_move_mouse_click", {{"hwnd", client.window()}, {"x", 250}, {"y", 400}})
            .json,
        R"({"ok":true})");
    EXPECT_EQ(waits_, (std::vector<long long>{100, 60}));
    EXPECT_TRUE(client.take_events("press").empty());
}

}  // namespace
}  // namespace tv
