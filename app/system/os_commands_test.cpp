#include "app/system/os_commands.h"

#include <unistd.h>

#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "app/shell/app_handle_fake.h"
#include "app/shell/exe_dir.h"

namespace tv {
namespace {

class OsCommandsTest : public ::testing::Test {
  protected:
    OsCommandsTest() : runtime_(1), router_(runtime_) {
        register_os_commands(router_);
        router_.set_app(&app_);
    }

    std::future<Reply> start(std::string_view name, Json args = Json::object()) {
        auto reply = std::make_shared<std::promise<Reply>>();
        auto future = reply->get_future();
        router_.invoke(name, std::move(args), [reply](Reply r) { reply->set_value(std::move(r)); });
        return future;
    }
    Reply call(std::string_view name, Json args = Json::object()) {
        return start(name, std::move(args)).get();
    }

    Runtime runtime_;
    Router router_;
    FakeAppHandle app_;
};

TEST_F(OsCommandsTest, FoldersAndFactsAnswerWithoutTheDesktop) {
    EXPECT_EQ(call("os_get_install_dir").json, Json(exe_dir().string()).dump());
    EXPECT_EQ(call("os_get_log_dir").json, Json((exe_dir() / "logs").string()).dump());
    EXPECT_EQ(call("os_get_settings").json, R"({"version":"1.1.0"})");
    EXPECT_EQ(call("os_is_elevated").json, ::geteuid() == 0 ? "true" : "false");
    Reply memory = call("os_get_memory_total");
    ASSERT_TRUE(memory.ok);
    EXPECT_GT(Json::parse(memory.json).get<std::uint64_t>(), 1u << 20);
}

TEST_F(OsCommandsTest, ShellServicesAnswerOrFailWithTheirTexts) {
    struct Case {
        const char* command;
        Json args;
        std::function<void(FakeAppHandle&)> fail;
        Reply ok;
        Reply failed;
    };
    const Case cases[] = {
        {"os_write_clipboard",
         {{"content", "揭棋"}},
         [](FakeAppHandle& app) { app.clipboard_error = "no display"; },
         {true, "true"},
         {false, R"("剪贴板写入失败: no display")"}},
        {"os_get_extra_resources",
         Json::object(),
         [](FakeAppHandle& app) { app.resource_failure = "unknown"; },
         {true, R"("/opt/resources")"},
         {false, R"("获取资源目录失败: unknown")"}},
        {"os_open_external",
         {{"url", "https://example.com/a b?x=1&y=2"}},
         [](FakeAppHandle& app) { app.opener_error = "no handler"; },
         {true, "null"},
         {false, R"("打开URL失败: no handler")"}},
    };
    for (const Case& c : cases) {
        Reply ok = call(c.command, c.args);
        EXPECT_EQ(ok.ok, c.ok.ok) << c.command;
        EXPECT_EQ(ok.json, c.ok.json) << c.command;
        c.fail(app_);
        Reply failed = call(c.command, c.args);
        EXPECT_EQ(failed.ok, c.failed.ok) << c.command;
        EXPECT_EQ(failed.json, c.failed.json) << c.command;
    }
    EXPECT_EQ(app_.clipboard, "揭棋");
    // The address reaches the opener as the interface wrote it.
    EXPECT_EQ(app_.opened, std::vector<std::string>{"https://example.com/a b?x=1&y=2"});
}

TEST_F(OsCommandsTest, ExitAsksTheShellForCodeZero) {
    EXPECT_EQ(call("os_exit").json, "null");
    EXPECT_EQ(app_.exit_code, 0);
}

TEST_F(OsCommandsTest, SleepRefusesWhatIsNoUnsignedInteger) {
    const std::pair<Json, const char*> cases[] = {
        {-1, "invalid value: integer `-1`, expected u64"},
        {1.5, "invalid type: floating point `1.5`, expected u64"},
        {"100", "invalid type: string \"100\", expected u64"},
    };
    for (const auto& [ms, reason] : cases) {
        Reply reply = call("os_sleep", {{"ms", ms}});
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(Json::parse(reply.json).get<std::string>(),
                  std::string("invalid args `ms` for command `os_sleep`: ") + reason);
    }
}

// One worker thread: a long sleep must not hold it, or nothing else would answer.
TEST_F(OsCommandsTest, ALongSleepHoldsNoWorker) {
    auto sleeping = start("os_sleep", {{"ms", 60'000}});
    EXPECT_EQ(call("os_get_settings").json, R"({"version":"1.1.0"})");
    EXPECT_EQ(call("os_sleep", {{"ms", 0}}).json, "null");
    EXPECT_EQ(sleeping.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
}

TEST_F(OsCommandsTest, ASleepBeyondTheClockNeverWrapsIntoThePast) {
    auto forever = start("os_sleep", {{"ms", std::numeric_limits<std::uint64_t>::max()}});
    auto short_sleep = start("os_sleep", {{"ms", 20}});
    EXPECT_EQ(short_sleep.get().json, "null");
    EXPECT_EQ(forever.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
}

}  // namespace
}  // namespace tv
