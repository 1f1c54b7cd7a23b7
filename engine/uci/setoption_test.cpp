// The setoption command through the real executable.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/position/position.h"
#include "engine/search/arith.h"
#include "engine/search/params.h"
#include "engine/search/tt.h"
#include "engine/uci/engine.h"
#include "engine/uci/testdata/transcript.h"
#include "engine/uci/testdata/uci_session.h"

namespace jq_testing {
namespace {

TEST(SetOption, RepliesToEachKindOfLine) {
    const struct {
        const char* input;
        Lines replies;
    } cases[] = {
        {"setoption\n", {"info string invalid setoption command"}},
        {"setoption Hash value 1\n", {"info string invalid setoption command"}},
        {"setoption NAME Hash value 1\n", {}},
        {"setoption name Threads value abc\n",
         {"info string invalid value for option Threads: stoi"}},
        {"setoption name Threads value 99999999999\n",
         {"info string invalid value for option Threads: stoi"}},
        {"setoption name Hash Value 32\n", {"info string unknown option Hash Value 32"}},
        {"setoption name\n", {"info string unknown option "}},
        {"setoption name NoSuchOption value 1\n", {"info string unknown option NoSuchOption"}},
        {"setoption name ChaseRule value 3\n",
         {"info string invalid ChaseRule 3 (use none, default, or skyrule)"}},
        {"setoption name chasingrule value SkyRule_Jieqi\nsetoption name ChaseRule value none\n",
         {}},
        {"setoption name clear   hash\nsetoption name Clear Hash\n", {}},
        {"setoption name Hash value 0\nsetoption name Hash value -5\nsetoption name Threads "
         "value 0\nsetoption name Threads value 3\n",
         {}},
        {"setoption name lmrbase value 500\nsetoption name QnnScale value -20\nsetoption name "
         "qnnscale value x\n",
         {"info string invalid value for option qnnscale: stoi"}},
        {"setoption name ChanceK value 12abc\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(EngineRun().replies(c.input), c.replies) << c.input;
}

TEST(SetOption, HashSizesAreWholeTablesOfBuckets) {
    const struct {
        std::uint64_t megabytes, buckets;
    } cases[] = {{1, 16384}, {64, 1048576}, {16384, 268435456}};
    for (const auto& c : cases) EXPECT_EQ(jq::tt_size(c.megabytes).buckets, c.buckets);
}

// What an option line leaves in the engine: values out of range are clamped, a refused value
// keeps the last good one.
TEST(SetOption, ValuesTakeEffectWithinTheirLimits) {
    jq::Engine engine;
    auto set = [&](const std::string& line) {
        std::istringstream args(line);
        ::testing::internal::CaptureStdout();
        engine.cmd_setoption(args);
        return ::testing::internal::GetCapturedStdout();
    };
    const struct {
        const char* line;
        std::uint64_t buckets;
        std::uint32_t threads;
    } cases[] = {
        {"name Hash value 0", 16384, 1},        {"name Hash value -5", 16384, 1},
        {"name Hash value 2", 32768, 1},        {"name Threads value 300", 32768, 256},
        {"name Threads value abc", 32768, 256}, {"name Threads value 0", 32768, 1},
    };
    for (const auto& c : cases) {
        set(c.line);
        EXPECT_EQ(engine.searcher.state().table.bucket_count, c.buckets) << c.line;
        EXPECT_EQ(engine.searcher.state().threads.size(), c.threads) << c.line;
    }
    EXPECT_EQ(set("name chaserule value SKYRULE_jieqi"), "");
    EXPECT_EQ(jq::chase_rule, 2);
    EXPECT_EQ(set("name lmrbase value 500"), "");
    EXPECT_EQ(jq::LmrBase, 200);
    set("name LmrBase value 50");
}

// In the engine's own process: a tuning option takes effect before the next search, on fresh
// histories and an empty table.
TEST(SetOption, ATuningOptionRebuildsTheReductionsAndEmptiesHistoriesAndTable) {
    jq::Engine engine;
    jq::SearcherState& s = engine.searcher.state();
    const int reduction = jq::lmr_table[10][10];
    ASSERT_NE(reduction, 3);
    s.threads[0]->butterfly_history[0][3][4] = 77;
    s.threads[0]->killers[5][0] = jq::make_move(3, 4);
    s.table.entries[12345].data = 9;
    std::istringstream line("name LmrBase value 80");
    engine.cmd_setoption(line);
    EXPECT_EQ(jq::LmrBase, 80);
    EXPECT_EQ(jq::lmr_table[10][10], 3);
    EXPECT_EQ(s.threads[0]->butterfly_history[0][3][4], 0);
    EXPECT_EQ(s.threads[0]->killers[5][0], jq::MOVE_NONE);
    EXPECT_EQ(s.table.entries[12345].data, 0u);
    std::istringstream back("name LmrBase value 50");
    engine.cmd_setoption(back);
    EXPECT_EQ(jq::lmr_table[10][10], reduction);
}

TEST(SetOption, EvalFileLoadsRefusesOrUnloadsTheNet) {
    const Lines missing = EngineRun().replies("setoption name EvalFile value missing.nnue\n");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].rfind("info string ERROR EvalFile missing.nnue not found (looked in ", 0),
              0u);
    EXPECT_TRUE(missing[0].ends_with("); active net stays dravonix-20261030.nnue")) << missing[0];

    const Lines none =
        EngineRun().program(netless_engine()).replies("setoption name EvalFile value x.nnue\n");
    ASSERT_EQ(none.size(), 2u) << "the start-up error, then the refusal";
    EXPECT_TRUE(none[1].ends_with("); active net stays <none>")) << none[1];

    const Lines unloaded =
        EngineRun().replies("setoption name EvalFile value <empty>\ngo depth 1\n");
    ASSERT_EQ(unloaded.size(), 2u);
    EXPECT_EQ(unloaded[0],
              "info string ERROR no evaluation net loaded; set EvalFile; search "
              "refused");
    EXPECT_EQ(unloaded[1], "bestmove (none)");

    const Lines embedded = EngineRun().replies("setoption name EvalFile value <embedded>\n");
    EXPECT_EQ(embedded, Lines{"info string EvalFile load failed: no embedded net in this build"});

    const Lines loaded =
        EngineRun().replies("setoption name EvalFile value dravonix-20261030.nnue\n");
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].rfind("info string EvalFile loaded dravonix-20261030.nnue (", 0), 0u)
        << loaded[0];
    EXPECT_EQ(loaded[1].rfind("info string net file ", 0), 0u) << loaded[1];
    EXPECT_EQ(loaded[2].rfind("info string net type ", 0), 0u) << loaded[2];
}

TEST(SetOption, StopsARunningSearchFirst) {
    UciSession s(JQ_DRAVONIX);
    s.send("go infinite");
    s.send("setoption name Threads value abc");
    ASSERT_FALSE(s.await("info string invalid value").empty());
    ASSERT_GE(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[s.lines.size() - 2].rfind("bestmove ", 0), 0u)
        << "the search's bestmove comes first";
    s.send("quit");
    EXPECT_EQ(s.finish(), 0);
}

}  // namespace
}  // namespace jq_testing
