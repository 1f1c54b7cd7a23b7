#include "app/engine_host/engine_probe.h"

#include <unistd.h>

#include <future>

#include <gtest/gtest.h>

#include "app/engine_host/engine_testing.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using namespace tv::testdata;
using Clock = std::chrono::steady_clock;

constexpr ProbeTimings kShort{std::chrono::milliseconds(300), std::chrono::milliseconds(50)};

long long ms_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

long resident_kib() {
    std::istringstream statm(read_file("/proc/self/statm"));
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

class EngineProbeTest : public ::testing::Test {
  protected:
    fs::path fake(std::map<std::string, std::string> env) {
        return write_fake_engine(tmp_.path(), "engine-" + std::to_string(++engines_), env);
    }
    fs::path options_file(const std::string& lines) {
        fs::path path = tmp_.path() / ("options-" + std::to_string(++engines_));
        write_file(path, lines);
        return path;
    }

    PrivateTmp tmp_;
    int engines_ = 0;
};

TEST(ProbeLineBuffer, TestsEachTrimmedLineForTheToken) {
    struct Case {
        std::string line;
        bool acknowledged;
    };
    const std::vector<Case> cases = {
        {"uciok", true},  {" uciok\r", true},   {"\tuciok  ", true}, {"[stderr] uciok", false},
        {"UCIOK", false}, {"uciok now", false}, {"ucciok", false},   {"", false},
    };
    for (const Case& c : cases) {
        ProbeLineBuffer buffer("uciok");
        buffer.push_engine_line(c.line);
        EXPECT_EQ(buffer.acknowledged(), c.acknowledged) << c.line;
        EXPECT_EQ(buffer.lines(), std::vector<std::string>{c.line});
    }
}

TEST(ProbeLineBuffer, KeepsAtMostItsCapsButSeesTheTokenAfterThem) {
    ProbeLineBuffer many("uciok");
    for (std::size_t i = 0; i < kProbeLineCap + 5; ++i)
        many.push_engine_line("info " + std::to_string(i));
    many.push_engine_line("uciok");
    EXPECT_EQ(many.lines().size(), kProbeLineCap);
    EXPECT_EQ(many.lines().back(), "info " + std::to_string(kProbeLineCap - 1));
    EXPECT_TRUE(many.acknowledged());

    ProbeLineBuffer long_lines("uciok");
    const std::string piece(1 << 20, 'x');
    for (int i = 0; i < 40; ++i) long_lines.push_engine_line(piece);
    long_lines.push_engine_line("uciok");
    std::size_t kept = 0;
    for (const std::string& line : long_lines.lines()) kept += line.size();
    EXPECT_LE(kept, kProbeByteCap);
    EXPECT_TRUE(long_lines.acknowledged());
}

TEST_F(EngineProbeTest, ReadsAUciEnginesNameAuthorAndOptions) {
    auto path = fake(
        {{"FAKE_UCI_NAME", "Fake Engine 2"},
         {"FAKE_UCI_AUTHOR", "Someone"},
         {"FAKE_UCI_OPTIONS", options_file("option name Hash type spin default 16 min 1 max 1024\n"
                                           "option name Ponder type check default false\n")
                                  .string()}});
    auto start = Clock::now();
    auto probed = probe_engine_protocol(path, kShort);
    ASSERT_TRUE(probed) << probed.error().text();
    EXPECT_LT(ms_since(start), 3000);
    EXPECT_EQ(
        probed->dump(),
        R"({"author":"Someone","name":"Fake Engine 2","options":[)"
        R"({"default":"16","max":1024,"min":1,"options":[],"paramName":"Hash","type":"spin"},)"
        R"({"default":"false","max":null,"min":null,"options":[],"paramName":"Ponder","type":"check"}],)"
        R"("protocol":"uci"})");
}

TEST_F(EngineProbeTest, TriesUcciOnceTheUciWaitIsOver) {
    auto path = fake({{"FAKE_UCI_PROTOCOL", "ucci"}});
    auto start = Clock::now();
    auto probed = probe_engine_protocol(path, kShort);
    ASSERT_TRUE(probed) << probed.error().text();
    EXPECT_GE(ms_since(start), 300);
    EXPECT_EQ(*probed,
              Json::parse(R"({"author":null,"name":null,"options":[],"protocol":"ucci"})"));
}

TEST_F(EngineProbeTest, CountsOnlyTheTokenOnStandardOutput) {
    auto blank_cr = probe_engine_protocol(fake({{"FAKE_UCI_TOKEN", " uciok\r\r"}}), kShort);
    ASSERT_TRUE(blank_cr) << blank_cr.error().text();
    EXPECT_EQ(blank_cr->at("protocol"), "uci");

    auto on_stderr = probe_engine_protocol(fake({{"FAKE_UCI_TOKEN_STDERR", "1"}}), kShort);
    ASSERT_FALSE(on_stderr);
    EXPECT_EQ(on_stderr.error(), AppError::engine("无法识别引擎协议"));
}

// The end of an engine's streams does not end the wait. (One that ends before the handshake is
// written fails the write, which ends the attempt at once.)
TEST_F(EngineProbeTest, AnEngineThatEndsAfterTheHandshakeCostsBothWaits) {
    auto start = Clock::now();
    auto probed = probe_engine_protocol(fake({{"FAKE_UCI_EXIT_AFTER", "2"}}), kShort);
    ASSERT_FALSE(probed);
    EXPECT_EQ(probed.error(), AppError::engine("无法识别引擎协议"));
    EXPECT_GE(ms_since(start), 600);
}

TEST_F(EngineProbeTest, NamesWhatCannotBeAnEngine) {
    auto start = Clock::now();
    auto folder = probe_engine_protocol(tmp_.path(), {std::chrono::seconds(10), kShort.poll});
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), AppError::engine("无法识别引擎协议"));
    EXPECT_LT(ms_since(start), 5000);

    std::string missing = (tmp_.path() / "missing").string();
    EXPECT_EQ(probe_engine_protocol(missing, kShort).error(),
              AppError::engine("引擎文件不存在: " + missing));
    // The part before the NUL is a file, but the path names none.
    std::string with_nul = fake({}).string() + std::string("\0x", 2);
    EXPECT_EQ(probe_engine_protocol(with_nul, kShort).error(),
              AppError::engine("引擎文件不存在: " + with_nul));
}

TEST_F(EngineProbeTest, ParsesTheFirstLinesButSeesALateToken) {
    std::string lines;
    for (std::size_t i = 0; i < kProbeLineCap + 2000; ++i) {
        lines += "option name O" + std::to_string(i) + " type check\n";
    }
    auto probed = probe_engine_protocol(fake({{"FAKE_UCI_OPTIONS", options_file(lines).string()}}),
                                        {std::chrono::seconds(10), kShort.poll});
    ASSERT_TRUE(probed) << probed.error().text();
    EXPECT_EQ(probed->at("options").size(), kProbeLineCap);
}

TEST_F(EngineProbeTest, AFloodingExecutableStaysInTheCap) {
    long before = resident_kib();
    auto probed = probe_engine_protocol(fake({{"FAKE_UCI_FLOOD", "1"}}), kShort);
    ASSERT_FALSE(probed);
    EXPECT_EQ(probed.error(), AppError::engine("无法识别引擎协议"));
    EXPECT_LT(resident_kib() - before, 200 * 1024);
}

TEST_F(EngineProbeTest, TheCommandAnswersOnTheBlockingPool) {
    Runtime runtime(2);
    Router router(runtime);
    register_engine_probe_command(router);
    router.manage(new_app_state(tmp_.path() / "data"));
    std::promise<Reply> reply;
    std::string missing = (tmp_.path() / "none").string();
    router.invoke("engine_probe", Json{{"path", missing}},
                  [&](Reply r) { reply.set_value(std::move(r)); });
    Reply answer = reply.get_future().get();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(Json::parse(answer.json), "引擎文件不存在: " + missing);
}

// The real wait: a UCCI engine is recognised once the "uci" attempt's 20 s are over.
TEST_F(EngineProbeTest, WaitsTwentySecondsForUci) {
    auto start = Clock::now();
    auto probed = probe_engine_protocol(fake({{"FAKE_UCI_PROTOCOL", "ucci"}}));
    ASSERT_TRUE(probed) << probed.error().text();
    EXPECT_EQ(probed->at("protocol"), "ucci");
    EXPECT_GT(ms_since(start), 20000);
}

TEST_F(EngineProbeTest, ProbesDravonix) {
    auto probed = probe_engine_protocol(TV_DRAVONIX);
    ASSERT_TRUE(probed) << probed.error().text();
    EXPECT_EQ(probed->at("protocol"), "uci");
    EXPECT_TRUE(probed->at("name").get<std::string>().starts_with("Dravonix")) << *probed;
    Json hash = probed->at("options").at(0);
    EXPECT_EQ(hash, Json::parse(R"({"default":"64","max":16384,"min":1,"options":[],)"
                                R"("paramName":"Hash","type":"spin"})"));
    bool chase_rule = false;
    for (const Json& option : probed->at("options")) {
        if (option.at("paramName") == "ChaseRule") {
            chase_rule = option.at("options") == Json({"none", "default", "skyrule"});
        }
    }
    EXPECT_TRUE(chase_rule) << *probed;
}

}  // namespace
}  // namespace tv
