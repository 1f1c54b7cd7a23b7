#include "app/automation/message_click.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/automation/command_desk_testing.h"
#include "app/testing/fake_client.h"
#include "app/testing/window_props.h"

namespace tv {
namespace {

using platform::WindowHandle;
using testdata::FakeClient;

TEST(MoveHold, HalfTheDelayTimesTheFactorAtLeastTwenty) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const std::pair<Json, std::uint64_t> cases[] = {
        {Json::object(), 50},
        {{{"delay", 0}, {"speedFactor", 7}}, 50},
        {{{"delay", 10}}, 20},
        {{{"delay", 41}}, 20},
        {{{"delay", 42}}, 21},
        {{{"delay", 100}, {"speedFactor", 3}}, 150},
        {{{"delay", 100}, {"speedFactor", 50}}, 1000},
        {{{"delay", 100}, {"speedFactor", 0}}, 50},
        {{{"delay", -1}}, 50},
        {{{"delay", 50.5}}, 50},
        {{{"delay", "80"}}, 50},
        {{{"delay", kMax}}, kMax / 2},
        {{{"delay", kMax}, {"speedFactor", 20}}, kMax / 2},
        {nullptr, 50},
    };
    for (const auto& [options, hold] : cases) EXPECT_EQ(move_hold_ms(options), hold) << options;
}

class MessageClicks : public CommandDesk {
  protected:
    MessageClicks() {
        register_message_click_commands(
            router_, [this](std::chrono::milliseconds span) { holds_.push_back(span.count()); });
    }
    std::vector<long long> holds_;
};
TV_ON_BOTH_DESKS(MessageClicks);

// The client's motion, press and release events, as (event window, x, y, sent) lines.
std::vector<std::string> pointer_log(FakeClient& client, int clicks) {
    std::vector<std::string> log;
    for (int i = 0; i < clicks; ++i) {
        for (const char* name : {"motion", "press", "release"}) {
            Json event = client.wait_event(name);
            log.push_back(std::string(name) + " " + std::to_string(event.value("window", 0L)) +
                          " " + std::to_string(event.value("x", -1)) + "," +
                          std::to_string(event.value("y", -1)) +
                          (event.value("send_event", false) ? " sent" : ""));
        }
    }
    return log;
}

std::vector<std::string> click_at(WindowHandle window, int x, int y) {
    std::vector<std::string> log;
    for (const char* name : {"motion", "press", "release"}) {
        log.push_back(std::string(name) + " " + std::to_string(window) + " " + std::to_string(x) +
                      "," + std::to_string(y) + " sent");
    }
    return log;
}

TEST_P(MessageClicks, PlaysAMoveAsTwoSentClicks) {
    FakeClient client({"--title", "对局"});
    ASSERT_TRUE(client.ready());
    auto pointer = testdata::pointer_position();
    WindowHandle foreground = platform::foreground_window();
    Reply reply = call("automation_send_message_move", {{"title", "对局"},
                                                        {"fromX", 10},
                                                        {"fromY", 20},
                                                        {"toX", 50},
                                                        {"toY", 60},
                                                        {"delay", 100},
                                                        {"speedFactor", 3},
                                                        {"useAbsoluteScreenCoords", true}});
    EXPECT_EQ(reply.json, R"({"ok":true})");
    auto expected = click_at(client.window(), 10, 20);
    auto second = click_at(client.window(), 50, 60);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(pointer_log(client, 2), expected);
    EXPECT_EQ(holds_, (std::vector<long long>{150, 150}));
    EXPECT_EQ(testdata::pointer_position(), pointer);
    EXPECT_EQ(platform::foreground_window(), foreground);

    // Post and send are one command under two names; negative points go to the target.
    for (const char* name : {"automation_post_message", "automation_send_message"}) {
        holds_.clear();
        EXPECT_EQ(call(name, {{"hwnd", client.window()}, {"x", -5}, {"y", -7}}).json,
                  R"({"ok":true})");
        EXPECT_EQ(pointer_log(client, 1), click_at(client.window(), -5, -7)) << name;
        EXPECT_EQ(holds_, (std::vector<long long>{50})) << name;
    }
    EXPECT_EQ(call("automation_post_message", {{"title", "无此窗口"}}).json,
              "\"未找到「无此窗口」窗口，请确认应用已打开\"");
}

TEST_P(MessageClicks, ABrowserViewGetsTheClickInItsInnerWindow) {
    // The "Chrome_" child at (100, 100) holds another in its lower right quarter.
    FakeClient client({"--edit", "10,10,80,30", "--chrome", "100,100,200,200"});
    ASSERT_TRUE(client.ready());
    auto children = platform::child_windows(client.window());
    ASSERT_EQ(children.size(), 2u);
    WindowHandle outer = platform::child_at_point(client.window(), {150, 150});
    WindowHandle inner = platform::child_at_point(outer, {150, 150});
    ASSERT_NE(inner, 0);
    const std::pair<Json, std::vector<std::string>> cases[] = {
        {{{"x", 20}, {"y", 20}}, click_at(client.window(), 20, 20)},  // an Edit is no receiver
        {{{"x", 250}, {"y", 260}}, click_at(inner, 50, 60)},
        {{{"x", 120}, {"y", 110}}, click_at(outer, 20, 10)},
    };
    for (const auto& [point, log] : cases) {
        Json options = point;
        options["hwnd"] = client.window();
        EXPECT_EQ(call("automation_post_message", options).json, R"({"ok":true})");
        EXPECT_EQ(pointer_log(client, 1), log) << point;
    }
}

TEST_P(MessageClicks, AClosedWindowIsNamed) {
    WindowHandle gone = 0;
    {
        FakeClient client;
        ASSERT_TRUE(client.ready());
        gone = client.window();
    }
    ASSERT_TRUE(testdata::eventually([&] { return !platform::window_exists(gone); }));
    EXPECT_EQ(post_message_click(gone, 1, 1, 50).error(), AppError::automation("目标窗口已关闭"));
}

}  // namespace
}  // namespace tv
