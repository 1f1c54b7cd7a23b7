// The bench command: its lines, its totals and the search signature it keeps.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "engine/net/net_format.h"
#include "engine/net/net_load.h"
#include "engine/uci/cpu_tier.h"
#include "engine/uci/engine.h"
#include "engine/uci/testdata/transcript.h"

namespace jq_testing {
namespace {

// The bench lines and the node total, without the time and speed lines.
Lines signature_lines(const Lines& replies) {
    Lines kept;
    for (const std::string& line : replies) {
        if (line.rfind("bench ", 0) == 0 || line.rfind("Nodes searched: ", 0) == 0)
            kept.push_back(line);
    }
    return kept;
}

TEST(Bench, OneLinePerPositionInOrderThenTheTotals) {
    const Lines replies = EngineRun().replies("bench 3\n");
    ASSERT_EQ(replies.size(), jq::BENCH_FENS.size() + 3);
    std::uint64_t total = 0;
    const std::regex line(
        R"(bench (.*) -> ([a-i][0-9][a-i][0-9]|0000) score -?[0-9]+ nodes ([0-9]+))");
    for (std::size_t i = 0; i < jq::BENCH_FENS.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(replies[i], m, line)) << replies[i];
        EXPECT_EQ(m[1], jq::BENCH_FENS[i]);
        total += std::stoull(m[3]);
    }
    const std::size_t n = jq::BENCH_FENS.size();
    EXPECT_EQ(replies[n], "Nodes searched: " + std::to_string(total));
    ASSERT_EQ(replies[n + 1].rfind("Nodes/second  : ", 0), 0u);
    ASSERT_EQ(replies[n + 2].rfind("Time (ms)     : ", 0), 0u);
    const std::uint64_t speed = std::stoull(replies[n + 1].substr(16));
    const std::uint64_t ms = std::stoull(replies[n + 2].substr(16));
    EXPECT_EQ(speed, total * 1000 / std::max<std::uint64_t>(ms, 1));
    EXPECT_EQ(std::count_if(replies.begin(), replies.end(),
                            [](const std::string& l) { return l.rfind("bestmove", 0) == 0; }),
              0);
}

TEST(Bench, ADepthBelowOneOrUnreadableIsOne) {
    const Lines one = signature_lines(EngineRun().replies("bench 1\n"));
    ASSERT_EQ(one.size(), jq::BENCH_FENS.size() + 1);
    EXPECT_EQ(signature_lines(EngineRun().replies("bench 0\n")), one);
    EXPECT_EQ(signature_lines(EngineRun().replies("bench x\n")), one);
    EXPECT_EQ(signature_lines(EngineRun().replies("bench -4\n")), one);
    EXPECT_EQ(signature_lines(EngineRun().replies("bench\n")),
              signature_lines(EngineRun().replies("bench 7\n")));
}

TEST(Bench, WithoutANetOnlyTheRefusal) {
    const Lines replies = EngineRun().program(netless_engine()).replies("bench 2\n");
    ASSERT_EQ(replies.size(), 2u) << "the start-up error, then the refusal";
    EXPECT_EQ(replies[1].rfind("info string ERROR no evaluation net loaded (", 0), 0u)
        << replies[1];
}

TEST(Bench, ARefusedFenIsSkippedAndLeftOutOfTheTotals) {
    jq::Engine engine;
    std::string reason;
    ASSERT_TRUE(jq::load_net(folder_of(JQ_DRAVONIX) + "/dravonix-20261030.nnue", &reason))
        << reason;
    std::istringstream args("2");
    ::testing::internal::CaptureStdout();
    engine.cmd_bench(args, {"not a fen", "4k4/9/9/9/9/9/9/9/4A4/3RK4 w - 0 1"});
    const Lines lines = split_lines(::testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("info string ERROR bench: invalid FEN skipped (", 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("): not a fen")) << lines[0];
    const std::string nodes = lines[1].substr(lines[1].rfind(' ') + 1);
    EXPECT_EQ(lines[2], "Nodes searched: " + nodes);
}

// engine/uci/testdata/bench-signature.txt holds the lines of bench 5. A change meant to alter
// the search writes the file anew and names the new node total.
TEST(Bench, TheSignatureIsTheSameOnEveryTierAndInEveryRun) {
    std::ifstream file(JQ_UCI_TESTDATA "/bench-signature.txt");
    std::stringstream text;
    text << file.rdbuf();
    const Lines expected = split_lines(text.str());
    ASSERT_EQ(expected.size(), jq::BENCH_FENS.size() + 1);
    EXPECT_EQ(signature_lines(EngineRun().replies("bench 5\n")), expected);
    EXPECT_EQ(signature_lines(EngineRun().replies("bench 5\n")), expected);
    const jq::TierDetection machine = jq::detect_tiers(jq::read_cpuid());
    for (int i = 0; i < jq::kTierCount; ++i) {
        if (!machine.supported[i]) continue;
        const std::string tier(jq::kTierNames[i]);
        EXPECT_EQ(
            signature_lines(EngineRun().environment({{"DVX_TIER", tier}}).replies("bench 5\n")),
            expected)
            << tier;
    }
}

}  // namespace
}  // namespace jq_testing
