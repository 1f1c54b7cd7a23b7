#include "app/system/window_commands.h"

#include <future>

#include <gtest/gtest.h>

#include "app/shell/app_handle_fake.h"
#include "app/shell/window_pos_fake.h"

namespace tv {
namespace {

using Calls = std::vector<std::string>;

// The shell's side of the handle: sizes the fake window as the desktop program would.
class FakeApp : public FakeAppHandle {
  public:
    explicit FakeApp(FakeShellWindow& window) : window_(window) {}
    bool refuse_size = false;

    Result<void> set_window_size(std::string_view label, double width, double height) override {
        if (refuse_size) return AppError::io("size refused");
        if (label != "main") return AppError::io("wrong window");
        return window_.set_logical_size({width, height});
    }

  private:
    FakeShellWindow& window_;
};

// A call and the window requests it must make, in order.
struct CommandCase {
    const char* command;
    Json args;
    Calls calls;
};

class WindowCommandsTest : public ::testing::Test {
  protected:
    WindowCommandsTest() : runtime_(2), router_(runtime_), app_(*window_) {
        register_window_commands(router_, main_);
        router_.set_app(&app_);
    }
    void SetUp() override { main_->register_window(window_); }

    Reply call(std::string_view name, Json args = Json::object()) {
        std::promise<Reply> reply;
        router_.invoke(name, std::move(args), [&](Reply r) { reply.set_value(std::move(r)); });
        return reply.get_future().get();
    }

    std::shared_ptr<MainWindowState> main_ = std::make_shared<MainWindowState>();
    Runtime runtime_;
    Router router_;
    std::shared_ptr<FakeShellWindow> window_ = std::make_shared<FakeShellWindow>();
    FakeApp app_;
};

TEST_F(WindowCommandsTest, LayoutsSizeTheWindowThenSetResizingAndCentreIt) {
    const CommandCase cases[] = {
        {"effect_restore_window",
         Json::object(),
         {"set_logical_size 916 668", "set_resizable true", "center"}},
        {"effect_restore_window",
         {{"jieqi", nullptr}},
         {"set_logical_size 916 668", "set_resizable true", "center"}},
        {"effect_restore_window",
         {{"jieqi", true}},
         {"set_logical_size 916 668", "set_resizable true", "center"}},
        {"effect_restore_window",
         {{"jieqi", false}},
         {"set_logical_size 840 668", "set_resizable true", "center"}},
        {"effect_login_window",
         Json::object(),
         {"set_logical_size 480 640", "set_resizable false", "center"}},
    };
    for (const CommandCase& c : cases) {
        window_->calls.clear();
        Reply reply = call(c.command, c.args);
        EXPECT_TRUE(reply.ok) << c.command << " " << c.args;
        EXPECT_EQ(reply.json, "null");
        EXPECT_EQ(window_->calls, c.calls) << c.command << " " << c.args;
    }
}

TEST_F(WindowCommandsTest, AFailingStepEndsTheLayoutWithTheShellsText) {
    app_.refuse_size = true;
    Reply refused = call("effect_restore_window");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.json, R"("size refused")");
    EXPECT_TRUE(window_->calls.empty());

    app_.refuse_size = false;
    window_->failing = {"set_resizable"};
    Reply failed = call("effect_login_window");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.json, R"("window gone")");
    EXPECT_EQ(window_->calls, (Calls{"set_logical_size 480 640", "set_resizable false"}));
}

TEST_F(WindowCommandsTest, WindowRequestsPassTheirValuesOn) {
    const CommandCase cases[] = {
        {"effect_set_zoom_factor", {{"factor", 2}}, {"set_zoom_factor 2"}},
        {"effect_set_zoom_factor", {{"factor", 0.5}}, {"set_zoom_factor 0.5"}},
        {"os_set_window_size",
         {{"width", 100000}, {"height", 1.5}},
         {"set_logical_size 100000 1.5"}},
        {"os_set_always_on_top", {{"flag", true}}, {"set_always_on_top true"}},
    };
    for (const CommandCase& c : cases) {
        window_->calls.clear();
        Reply reply = call(c.command, c.args);
        EXPECT_TRUE(reply.ok && reply.json == "null") << c.command << ": " << reply.json;
        EXPECT_EQ(window_->calls, c.calls);
    }
    window_->failing = {"set_always_on_top"};
    EXPECT_EQ(call("os_set_always_on_top", {{"flag", false}}).json, R"("window gone")");
}

TEST_F(WindowCommandsTest, TheWindowSizeIsLogical) {
    window_->inner = {1200, 1002};
    window_->scale = 1.5;
    Reply reply = call("os_get_window_size");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, R"({"height":668.0,"width":800.0})");

    window_->failing = {"scale_factor"};
    EXPECT_EQ(call("os_get_window_size").json, R"({"height":1002.0,"width":1200.0})");
    window_->failing = {"inner_size"};
    Reply failed = call("os_get_window_size");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.json, R"("window gone")");
}

TEST_F(WindowCommandsTest, WithoutTheMainWindowOnlyTheSizeQueryFails) {
    main_->register_window(nullptr);
    for (const char* command : {"effect_restore_window", "effect_login_window"}) {
        Reply reply = call(command);
        EXPECT_TRUE(reply.ok && reply.json == "null") << command;
    }
    EXPECT_EQ(call("effect_set_zoom_factor", {{"factor", 1}}).json, "null");
    EXPECT_EQ(call("os_set_window_size", {{"width", 1}, {"height", 1}}).json, "null");
    EXPECT_EQ(call("os_set_always_on_top", {{"flag", true}}).json, "null");
    EXPECT_EQ(call("os_get_float_width").json, "null");
    EXPECT_TRUE(window_->calls.empty());

    Reply size = call("os_get_window_size");
    EXPECT_FALSE(size.ok);
    EXPECT_EQ(size.json, R"("未找到主窗口")");

    Json state = {{"floatMode", true}, {"floatBoardVisible", false}, {"chromeHeight", 100}};
    EXPECT_EQ(call("os_save_window_state", state).json, "null");
    EXPECT_EQ(call("os_get_window_state").json,
              R"({"floatBoardVisible":false,"floatMode":true,"prevHeight":null,"prevWidth":null})");
}

TEST_F(WindowCommandsTest, TheSavedFloatWidthIsLogical) {
    struct Case {
        Json doc;
        double scale;
        const char* reply;
    };
    const Case cases[] = {
        {{{"floatW", 900}}, 1.5, "500.0"},
        {{{"floatW", 300}}, 1.5, "280.0"},
        {{{"floatW", 420}}, 1.0, "420.0"},
        {nullptr, 1.0, "null"},
    };
    for (const Case& c : cases) {
        main_->store.update_document([&](Json& doc) { doc = c.doc; });
        window_->scale = c.scale;
        EXPECT_EQ(call("os_get_float_width").json, c.reply) << c.doc;
    }
}

TEST_F(WindowCommandsTest, SavingTheStateKeepsTheNormalSizeOnceAndTellsTheFrame) {
    window_->inner = {916, 668};
    Json enter = {{"floatMode", true}, {"floatBoardVisible", true}, {"chromeHeight", 102}};
    EXPECT_EQ(call("os_save_window_state", enter).json, "null");
    EXPECT_TRUE(main_->frame.aspect_lock);
    window_->inner = {400, 542};
    call("os_save_window_state", enter);
    EXPECT_EQ(
        call("os_get_window_state").json,
        R"({"floatBoardVisible":true,"floatMode":true,"prevHeight":668.0,"prevWidth":916.0})");

    Json leave = {{"floatMode", false}, {"floatBoardVisible", true}, {"chromeHeight", 0}};
    call("os_save_window_state", leave);
    EXPECT_FALSE(main_->frame.float_mode);
    EXPECT_FALSE(main_->frame.aspect_lock);
    EXPECT_EQ(
        call("os_get_window_state").json,
        R"({"floatBoardVisible":true,"floatMode":false,"prevHeight":668.0,"prevWidth":916.0})");
}

TEST_F(WindowCommandsTest, ArgumentsAreCheckedBeforeTheHandlerRuns) {
    Reply reply = call("os_save_window_state", {{"floatMode", true}, {"chromeHeight", 1}});
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.json.find("missing required key floatBoardVisible"), std::string::npos)
        << reply.json;
    EXPECT_EQ(call("os_get_window_state").json,
              R"({"floatBoardVisible":true,"floatMode":false,"prevHeight":null,"prevWidth":null})");
}

}  // namespace
}  // namespace tv
