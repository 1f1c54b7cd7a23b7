#include "app/engine_host/engine_commands.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "app/engine_host/engine_process.h"
#include "app/engine_host/engine_testing.h"

extern char** environ;

namespace tv {
namespace {

using namespace tv::testdata;
using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

long long ms_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The nice value in /proc/PID/stat (field 19).
int nice_of(int pid) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 19; ++i) fields >> field;
    return std::stoi(field);
}

// The log without the engines' own lines, which their readers write at their own pace.
Strings host_lines(Strings log) {
    std::erase_if(log, [](const std::string& line) { return line.starts_with("OUT "); });
    return log;
}

bool contains(const Strings& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class EngineCommandsTest : public ::testing::Test {
  protected:
    EngineCommandsTest() : runtime_(4), router_(runtime_) {
        register_engine_process_commands(router_);
        app_.app_state = new_app_state(tmp_.path() / "data", &runtime_);
        router_.manage(app_.app_state);
        router_.set_app(&app_);
    }
    ~EngineCommandsTest() override {
        call("engine_destroy");
        router_.manage(nullptr);
        app_.app_state.reset();
    }

    Reply call(std::string_view name, Json args = Json::object()) {
        std::promise<Reply> reply;
        router_.invoke(name, std::move(args), [&](Reply r) { reply.set_value(std::move(r)); });
        return reply.get_future().get();
    }
    Json start(Json config) {
        Reply reply = call("engine_start", {{"engineConfig", std::move(config)}});
        EXPECT_TRUE(reply.ok) << reply.json;
        return Json::parse(reply.json);
    }
    Reply send(std::string command) { return call("engine_send", {{"command", command}}); }
    bool alive() { return Json::parse(call("engine_is_alive").json).get<bool>(); }
    int engine_pid() { return app_.app_state->engine.process->pid; }

    // Starts an engine that ignores "quit", ends it with `end` and checks that it took a little
    // over `timeout_ms`, was asked to quit first and is gone.
    void expect_killed_after(int timeout_ms, const std::function<void()>& end) {
        start({{"path", fake({{"FAKE_UCI_IGNORE_QUIT", "1"}}).string()}});
        int pid = engine_pid();
        auto begin = Clock::now();
        end();
        // The last holder of the state may be a task still finishing on another thread: the
        // engine ends wherever the state is released, so the time runs until it is gone.
        EXPECT_TRUE(eventually([&] { return process_gone(pid); }, 5s));
        long long took = ms_since(begin);
        EXPECT_GT(took, timeout_ms);
        EXPECT_LT(took, timeout_ms + 1500);
        EXPECT_TRUE(recorded("line quit"));
    }

    // A fake engine in the test's folder that records what it sees in "record.txt".
    std::filesystem::path fake(std::map<std::string, std::string> env = {},
                               const std::string& name = "engine.sh") {
        env["FAKE_UCI_RECORD"] = record_.string();
        return write_fake_engine(tmp_.path(), name, env);
    }
    Strings record() { return record_lines(record_); }
    bool recorded(const std::string& line) {
        return eventually([&] { return contains(record(), line); });
    }

    PrivateTmp tmp_;
    std::filesystem::path record_ = tmp_.path() / "record.txt";
    RecordingApp app_;
    Runtime runtime_;
    Router router_;
};

TEST_F(EngineCommandsTest, StartsTalksToAndStopsAnEngine) {
    auto path = fake({{"FAKE_UCI_NAME", "Fake"}});
    Json started = start({{"path", path.string()}});
    EXPECT_EQ(started.dump(), R"({"detectedProtocol":"uci","message":null,"ok":true})");
    ASSERT_TRUE(app_.wait_for_line("uciok"));
    ASSERT_TRUE(app_.wait_for_line("readyok"));
    EXPECT_TRUE(alive());
    EXPECT_EQ(call("engine_send", {{"command", "go depth 5"}}).json, R"({"ok":true})");
    ASSERT_TRUE(app_.wait_for_line("bestmove h2e2"));
    int pid = engine_pid();
    EXPECT_EQ(call("engine_destroy").json, R"({"ok":true})");
    EXPECT_TRUE(process_gone(pid));
    EXPECT_FALSE(alive());
    EXPECT_TRUE(recorded("line quit"));
    EXPECT_TRUE(app_.wait_for_line("[stderr] 引擎输出流已关闭, 进程已退出"));
    Strings lines = app_.lines();
    EXPECT_EQ(lines.back(), "[stderr] 引擎输出流已关闭, 进程已退出");
    // "info " lines are relayed, not logged.
    EXPECT_TRUE(contains(lines, "info depth 1 score cp 12 pv h2e2"));
    Strings log = tmp_.log_lines();
    EXPECT_FALSE(contains(log, "OUT info depth 1 score cp 12 pv h2e2"));
    EXPECT_TRUE(contains(log, "OUT id name Fake"));
    EXPECT_TRUE(contains(log, "OUT bestmove h2e2"));
}

TEST_F(EngineCommandsTest, ConfigurationsWithoutAPathFailAfterTheOldEngineIsStopped) {
    for (Json config : {Json::array({"x"}), Json(5), Json{{"path", 7}}, Json(nullptr)}) {
        std::filesystem::remove(tmp_.log_path());
        start({{"path", fake().string()}});
        int old = engine_pid();
        Json started = start(config);
        EXPECT_EQ(started.dump(),
                  R"({"detectedProtocol":null,"message":"引擎文件不存在: ","ok":false})");
        EXPECT_TRUE(process_gone(old)) << config;
        EXPECT_FALSE(alive());
        Strings expected = {"START: 启动引擎 " + fake().string(), "START: 已有引擎, 先销毁旧实例",
                            "DESTROY: 前端调用销毁, 引擎即将退出", "START: 启动引擎 "};
        EXPECT_EQ(host_lines(tmp_.log_lines()), expected) << config;
    }
}

TEST_F(EngineCommandsTest, APathHoldingNulNamesNoFile) {
    std::string path = fake().string() + std::string("\0x", 2);
    Json started = start({{"path", path}});
    EXPECT_EQ(started, Json({{"detectedProtocol", nullptr},
                             {"message", "引擎文件不存在: " + path},
                             {"ok", false}}));
}

TEST_F(EngineCommandsTest, ARestartLogsTheStopOfTheOldEngineBeforeTheNewStart) {
    auto path = fake();
    start({{"path", path.string()}});
    int old = engine_pid();
    start({{"path", path.string()}});
    EXPECT_TRUE(process_gone(old));
    EXPECT_TRUE(alive());
    Strings expected = {"START: 启动引擎 " + path.string(), "START: 已有引擎, 先销毁旧实例",
                        "DESTROY: 前端调用销毁, 引擎即将退出", "START: 启动引擎 " + path.string()};
    EXPECT_EQ(host_lines(tmp_.log_lines()), expected);
}

TEST_F(EngineCommandsTest, TheHandshakeFollowsTheProtocolTextExactly) {
    struct Case {
        Json protocol;
        const char* first_line;
        const char* detected;
    };
    const Case cases[] = {
        {nullptr, "line uci", "uci"}, {"ucci", "line ucci", "ucci"},
        {"UCCI", "line uci", "UCCI"}, {"xboard", "line uci", "xboard"},
        {3, "line uci", "uci"},
    };
    for (const Case& c : cases) {
        call("engine_destroy");
        std::filesystem::remove(record_);
        Json config = {{"path", fake().string()}};
        if (!c.protocol.is_null()) config["protocol"] = c.protocol;
        Json started = start(config);
        EXPECT_EQ(started["detectedProtocol"], c.detected);
        ASSERT_TRUE(recorded("line isready")) << c.protocol;
        Strings lines;
        for (const auto& line : record()) {
            if (line.starts_with("line ")) lines.push_back(line);
        }
        EXPECT_EQ(lines, (Strings{c.first_line, "line isready"})) << c.protocol;
    }
}

TEST_F(EngineCommandsTest, ThePriorityBecomesTheEnginesNiceValue) {
    // Only a privileged user may lower a nice value; a refused lowering keeps the inherited one.
    int own = ::getpriority(PRIO_PROCESS, 0);
    auto reachable = [own](int nice) { return ::geteuid() == 0 || nice >= own ? nice : own; };
    const std::pair<Json, int> cases[] = {
        {"idle", 19},       {"normal", 0}, {"above_normal", -5}, {"high", -10},
        {"real_time", -20}, {"IDLE", 10},  {"below_normal", 10}, {"Normal", 10},
        {"", 10},           {42, 10},      {nullptr, 10},
    };
    for (const auto& [priority, nice] : cases) {
        Json config = {{"path", fake().string()}};
        if (!priority.is_null()) config["priority"] = priority;
        start(config);
        EXPECT_EQ(nice_of(engine_pid()), reachable(nice)) << priority;
    }
}

TEST_F(EngineCommandsTest, LaunchArgumentsSplitAtWhiteSpaceRunsWithQuotesAsPlainCharacters) {
    start({{"path", fake().string()}, {"launchArgs", " a  b\tc\u3000d\u00a0 \"e f\" \n"}});
    ASSERT_TRUE(recorded("line isready"));
    Strings argv;
    for (const auto& line : record()) {
        if (line.starts_with("argv ")) argv.push_back(line);
    }
    EXPECT_EQ(argv, (Strings{"argv 1 a", "argv 2 b", "argv 3 c", "argv 4 d", "argv 5 \"e",
                             "argv 6 f\""}));
}

TEST_F(EngineCommandsTest, ABareFileNameRunsInTheCurrentFolder) {
    fake({}, "bare-engine");
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(tmp_.path());
    Json started = start({{"path", "bare-engine"}});
    std::filesystem::current_path(previous);
    EXPECT_TRUE(started["ok"].get<bool>()) << started;
    EXPECT_TRUE(recorded("cwd " + tmp_.path().string()));
}

TEST_F(EngineCommandsTest, SendWritesOneLineAndLogsOnlyGoAndStop) {
    start({{"path", fake().string()}});
    struct Case {
        const char* command;
        const char* written;
        const char* logged;  // null: no log line
    };
    const Case cases[] = {
        {"go depth 5", "line go depth 5", "SEND: go depth 5"},
        {"go", "line go", "SEND: go"},
        {"gox", "line gox", nullptr},
        {"position startpos moves h2e2", "line position startpos moves h2e2", nullptr},
        {"stop\n", "line stop", "SEND: stop"},
        {"stop \t", "line stop \t", "SEND: stop"},
        {" stop", "line  stop", nullptr},
        {"", "line ", nullptr},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(tmp_.log_path());
        EXPECT_EQ(send(c.command).json, R"({"ok":true})");
        EXPECT_TRUE(recorded(c.written)) << c.command;
        EXPECT_EQ(host_lines(tmp_.log_lines()), c.logged ? Strings{c.logged} : Strings{})
            << c.command;
    }
}

TEST_F(EngineCommandsTest, OutputLinesAreRelayedAsTheyAreMeantAndLoggedUnlessInfo) {
    start({{"path", fake().string()}});
    ASSERT_TRUE(app_.wait_for_line("readyok"));
    for (const char* command :
         {"crlf hello", "echo info", "echo info x", "err oops", "echo ", "gbk", "echo after"}) {
        send(command);
    }
    ASSERT_TRUE(app_.wait_for_line("after"));
    // Standard error has a reader of its own, which may come after the last line of the other.
    ASSERT_TRUE(app_.wait_for_line("[stderr] oops"));
    Strings lines = app_.lines();
    Strings relayed(lines.begin() + 2, lines.end());
    std::erase(relayed, "[stderr] oops");  // its own stream: any place
    EXPECT_EQ(relayed, (Strings{"hello", "info", "info x", "", "\uFFFD\uFFFD\uFFFD gbk", "after"}));
    EXPECT_TRUE(contains(lines, "[stderr] oops"));
    Strings log = tmp_.log_lines();
    EXPECT_TRUE(contains(log, "OUT hello"));
    EXPECT_TRUE(contains(log, "OUT info"));
    EXPECT_FALSE(contains(log, "OUT info x"));
    EXPECT_TRUE(contains(log, "OUT [stderr] oops"));
    EXPECT_TRUE(contains(log, "OUT "));
}

TEST_F(EngineCommandsTest, ASendAfterTheEngineEndedFailsAndEmptiesTheSlot) {
    start({{"path", fake().string()}});
    int pid = engine_pid();
    send("exit");
    ASSERT_TRUE(app_.wait_for_line("[stderr] 引擎输出流已关闭, 进程已退出"));
    // The output closes a moment before the process ends and its input with it.
    ASSERT_TRUE(eventually([&] { return process_ended(pid); }));
    Reply failed = send("go depth 3");
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(
        Json::parse(failed.json).get<std::string>().starts_with("写入命令失败: Broken pipe"))
        << failed.json;
    Strings log = tmp_.log_lines();
    EXPECT_EQ(log.back(),
              "SEND_FAIL: go depth 3 (" + Json::parse(failed.json).get<std::string>() + ")");
    EXPECT_EQ(send("go").json, R"("引擎未运行")");
    EXPECT_FALSE(alive());
}

TEST_F(EngineCommandsTest, AnEngineThatEndsByItselfIsNotAlive) {
    start({{"path", fake().string()}});
    int pid = engine_pid();
    send("exit");
    EXPECT_TRUE(eventually([&] { return !alive(); }));
    EXPECT_TRUE(process_gone(pid));
    EXPECT_EQ(send("go").json, R"("引擎未运行")");
}

TEST_F(EngineCommandsTest, DestroyWithoutAnEngineSucceedsAndLogsNothing) {
    EXPECT_EQ(call("engine_destroy").json, R"({"ok":true})");
    EXPECT_FALSE(std::filesystem::exists(tmp_.log_path()));
    EXPECT_FALSE(alive());
}

TEST_F(EngineCommandsTest, AnEngineThatIgnoresQuitIsKilledAfterTheTimeout) {
    expect_killed_after(3000, [&] { call("engine_destroy"); });
}

TEST_F(EngineCommandsTest, AWriteThatIsNotTakenFailsAtTheDeadlineAndDestroyStillEndsTheEngine) {
    start({{"path", fake({{"FAKE_UCI_STOP_READING", "2"}}).string()}});
    int pid = engine_pid();
    ASSERT_TRUE(recorded("line isready"));
    auto begin = Clock::now();
    Reply failed = send(std::string(1 << 20, 'x'));
    long long took = ms_since(begin);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(Json::parse(failed.json).get<std::string>().starts_with("写入命令失败: "));
    EXPECT_GE(took, 2900);
    EXPECT_LT(took, 4500);
    EXPECT_TRUE(alive());  // still running: the slot keeps it
    begin = Clock::now();
    call("engine_destroy");
    EXPECT_LT(ms_since(begin), 4500);
    EXPECT_TRUE(process_gone(pid));
}

TEST_F(EngineCommandsTest, AFloodingEngineIsDestroyedInAboutTheTimeoutWithItsLinesInOrder) {
    start({{"path", fake({{"FAKE_UCI_FLOOD", "1"}}).string()}});
    ASSERT_TRUE(app_.wait_for_line("flood 100"));
    auto begin = Clock::now();
    call("engine_destroy");
    long long took = ms_since(begin);
    EXPECT_GT(took, 3000);
    EXPECT_LT(took, 5000);
    ASSERT_TRUE(app_.wait_for_line("[stderr] 引擎输出流已关闭, 进程已退出"));
    Strings lines = app_.lines();
    lines.pop_back();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i], "flood " + std::to_string(i));
    }
}

TEST_F(EngineCommandsTest, FilesThatCannotRunGiveTheSystemsText) {
    write_file(tmp_.path() / "plain.txt", "not a program");
    std::filesystem::create_directory(tmp_.path() / "folder");
    for (const char* name : {"plain.txt", "folder"}) {
        Json started = start({{"path", (tmp_.path() / name).string()}});
        EXPECT_EQ(started["message"],
                  "启动引擎失败: 启动引擎进程失败: Permission denied (os error 13)");
        EXPECT_FALSE(started["ok"].get<bool>());
        EXPECT_FALSE(alive());
    }
}

TEST_F(EngineCommandsTest, TheLogIsNotWrittenThroughALink) {
    std::filesystem::path target = tmp_.path() / "elsewhere";
    write_file(target, "");
    std::filesystem::create_symlink(target, tmp_.log_path());
    start({{"path", "/nonexistent/engine"}});
    EXPECT_EQ(read_file(target), "");
    EXPECT_TRUE(std::filesystem::is_symlink(tmp_.log_path()));
}

TEST_F(EngineCommandsTest, ReleasingTheStateStopsAHeldEngineWithinItsShortTimeout) {
    expect_killed_after(800, [&] {
        router_.manage(nullptr);
        app_.app_state.reset();
    });
}

TEST_F(EngineCommandsTest, WithoutTheStateTheStartTaskFails) {
    router_.manage(nullptr);
    app_.app_state.reset();
    Reply reply = call("engine_start", {{"engineConfig", Json::object()}});
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(Json::parse(reply.json).get<std::string>().starts_with("引擎启动任务失败: "))
        << reply.json;
    reply = call("engine_destroy");
    EXPECT_TRUE(Json::parse(reply.json).get<std::string>().starts_with("引擎销毁任务失败: "))
        << reply.json;
}

TEST_F(EngineCommandsTest, TheEngineProgramAnswersTheHandshake) {
    start({{"path", TV_DRAVONIX}});
    EXPECT_TRUE(app_.wait_for_line("uciok", 20s));
    EXPECT_TRUE(app_.wait_for_line("readyok", 20s));
    int pid = engine_pid();
    call("engine_destroy");
    EXPECT_TRUE(process_gone(pid));
}

TEST(EngineHost, TheEngineEndsWithItsHost) {
    PrivateTmp tmp;
    auto engine = write_fake_engine(tmp.path(), "engine.sh", {});
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string holder = TV_ENGINE_HOLDER, path = engine.string();
    char* argv[] = {holder.data(), path.data(), nullptr};
    pid_t host;
    ASSERT_EQ(::posix_spawn(&host, holder.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char buffer[64] = {};
    ASSERT_GT(::read(out[0], buffer, sizeof buffer - 1), 0);
    ::close(out[0]);
    int engine_pid = std::atoi(buffer);
    ASSERT_GT(engine_pid, 0) << buffer;
    EXPECT_FALSE(process_gone(engine_pid));
    ::kill(host, SIGKILL);
    ::waitpid(host, nullptr, 0);
    EXPECT_TRUE(eventually([&] { return process_gone(engine_pid); }));
}

}  // namespace
}  // namespace tv
