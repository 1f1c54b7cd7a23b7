// The tool commands through the engine's replies, and the same answers from every tier.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "engine/position/position.h"
#include "engine/search/dual_stats.h"
#include "engine/search/exchange.h"
#include "engine/uci/cpu_tier.h"
#include "engine/uci/engine.h"
#include "engine/uci/testdata/transcript.h"
#include "engine/uci/tool_commands.h"

namespace jq_testing {
namespace {

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

jq::Position start_position() {
    jq::Position pos;
    pos.set_fen(jq::START_FEN, nullptr);
    pos.finish_setup();
    return pos;
}

// The start position's counts as the reference rules give them.
TEST(ToolCommands, PerftDepths) {
    const Lines replies = EngineRun().replies("perft\nperft 0\nperft x\nperft -2\nperft 2\n");
    const std::regex timing(R"( \(\d+ ms\)$)");
    Lines counts;
    for (const std::string& line : replies) {
        EXPECT_TRUE(std::regex_search(line, timing)) << line;
        counts.push_back(std::regex_replace(line, timing, ""));
    }
    EXPECT_EQ(counts,
              (Lines{"perft 1 44", "perft 0 1", "perft 0 1", "perft -2 1", "perft 2 1926"}));
}

TEST(ToolCommands, PerftcCountsEveryIdentity) {
    EXPECT_EQ(
        EngineRun().replies("perftc\nperftc 0\nperftc -1\n"),
        (Lines{"perftc 1 leaves 259 expected 44.000000", "perftc 0 leaves 1 expected 1.000000",
               "perftc -1 leaves 1 expected 1.000000"}));
}

// A depth the stack cannot hold is refused and the engine goes on answering.
TEST(ToolCommands, DepthsAbove64AreRefused) {
    const Lines replies =
        EngineRun().replies("perft 10000\nperftc 100000\nperft 2147483648\nperftc 65\nperftc 1\n");
    EXPECT_EQ(replies, (Lines{"info string perft depth 10000 refused: the limit is 64",
                              "info string perftc depth 100000 refused: the limit is 64",
                              "info string perft depth 2147483647 refused: the limit is 64",
                              "info string perftc depth 65 refused: the limit is 64",
                              "perftc 1 leaves 259 expected 44.000000"}));
}

TEST(ToolCommands, SeeEchoesTheTokenAndValuesItsSquares) {
    // A token that does not start with two squares is move code 0: a0 onto itself, where the
    // start position's face-down rook stands.
    const std::string none = std::to_string(jq::see_value(start_position(), jq::MOVE_NONE));
    EXPECT_NE(none, "0");
    EXPECT_EQ(EngineRun().replies("see a4a\nsee z9a4\nsee\nposition fen 3k5/9/c8/9/9/R8/9/9/9/4K4 "
                                  "w - 0 1\nsee a4a7\nsee a4a7Rx\nsee a4b4\n"),
              (Lines{"see a4a " + none, "see z9a4 " + none, "see  " + none, "see a4a7 450",
                     "see a4a7Rx 450", "see a4b4 0"}));
}

TEST(ToolCommands, EvalWithoutNetIsTheClassicalValueTwice) {
    const Lines replies =
        EngineRun().program(netless_engine()).replies("eval\nqnneval\nnnbench ftz\n");
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_TRUE(std::regex_match(replies[1], std::regex(R"(classical (-?\d+) eval \1)")))
        << replies[1];
    EXPECT_EQ(replies[2], "info string no QNN net");
    EXPECT_EQ(replies[3], "info string no net");
}

TEST(ToolCommands, EvalAndQnnevalWithTheDefaultNet) {
    const Lines replies = EngineRun().replies("eval\nqnneval\n");
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(std::regex_match(replies[0], std::regex(R"(classical -?\d+ eval -?\d+)")))
        << replies[0];
    EXPECT_TRUE(std::regex_match(
        replies[1], std::regex(R"(qnn psqt -?\d+ positional -?\d+ runtime -?\d+ dravonix -?\d+ )"
                               R"(material -?\d+)")))
        << replies[1];
}

TEST(ToolCommands, DualstatsZeroesItsCounters) {
    EXPECT_EQ(EngineRun().replies("dualstats\ndualstats\ndualeval\n"),
              (Lines{"dualstats big 0 small 0 smallRejected 0 smallFrac 0.0000",
                     "dualstats big 0 small 0 smallRejected 0 smallFrac 0.0000",
                     "info string dualeval needs EvalFile (JQN1) and EvalFileBig"}));
}

TEST(ToolCommands, DualstatsReportsTheCountersOnce) {
    jq::Engine engine;
    jq::dual_stats = {1, 3, 2};
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 2; ++i) {
        std::istringstream args;
        jq::cmd_dualstats(engine, args);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "dualstats big 1 small 3 smallRejected 2 smallFrac 0.7500\n"
              "dualstats big 0 small 0 smallRejected 0 smallFrac 0.0000\n");
}

TEST(ToolCommands, NnbenchTimesTheNetCode) {
    const Lines replies = EngineRun().replies(
        "nnbench\nposition fen 3k5/3R5/3R5/9/9/9/9/9/9/4K4 b - 0 1\nnnbench ftz\n");
    ASSERT_EQ(replies.size(), 2u);
    const std::regex line(
        R"(nnbench evaluate \d+\.\d{6} ns, update (\d+\.\d{6}) ns, refresh \d+\.\d{6} ns )"
        R"(\(sink [01]\))");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(replies[0], match, line)) << replies[0];
    ASSERT_TRUE(std::regex_match(replies[1], match, line)) << replies[1];
    EXPECT_EQ(match[1], "0.000000");  // no legal move to update with
}

TEST(ToolCommands, NetConversion) {
    const std::string out = scratch_path("decoded.nnue");
    const std::string unwritable = out + "-no-such-folder/net.nnue";
    const Lines replies =
        EngineRun().replies("exportnet\ndecodenet only-one\ndecodenet missing.nnue " + out +
                            "\nexportnet " + unwritable + "\nexportnet " + out + "\n");
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0], "info string usage: decodenet <in> <out> | exportnet <out>");
    EXPECT_EQ(replies[1], "info string usage: decodenet <in> <out> | exportnet <out>");
    EXPECT_EQ(replies[2], "info string decodenet failed: net missing.nnue not found");
    EXPECT_EQ(replies[3], "info string exportnet failed: cannot write " + unwritable);
    EXPECT_EQ(replies[4], "info string exportnet wrote " + out);
    EXPECT_EQ(file_bytes(out), file_bytes(JQ_DEFAULT_NET));
    std::filesystem::remove(out);

    EXPECT_EQ(EngineRun().program(netless_engine()).replies("exportnet " + out + "\n").back(),
              "info string exportnet failed: net <none> not found");
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(ToolCommands, DecodenetOfACompressedNet) {
    const std::string out = scratch_path("random_v3.nnue");
    const std::string in = std::string(JQ_TEST_NET_DIR) + "random_v3.Z.nnue";
    EXPECT_EQ(EngineRun().replies("decodenet " + in + " " + out + "\n"),
              Lines{"info string decodenet wrote " + out});
    EXPECT_EQ(file_bytes(out), file_bytes(std::string(JQ_TEST_NET_DIR) + "random_v3.nnue"));
    std::filesystem::remove(out);
}

// Every tier this processor runs gives the same counts and evaluations, with the default net and
// with a random net, whose layers all take part.
TEST(ToolCommands, EveryTierAnswersAlike) {
    const std::string input =
        "perft 3\nperftc 2\neval\nqnneval\nsee h2h9\n"
        "position startpos moves b2e2C h9g7n e2e6 c6c5p e0e1 a9a7r\nperft 2\nperftc 2\neval\n"
        "qnneval\nsee e6c6\n";
    const std::regex timing(R"( \(\d+ ms\)$)");
    const jq::TierDetection machine = jq::detect_tiers(jq::read_cpuid());
    const EngineCopy random_net("random-net", std::string(JQ_TEST_NET_DIR) + "random_v1.nnue");
    for (const std::string& exe : {std::string(JQ_DRAVONIX), random_net.exe()}) {
        auto answers = [&](const std::string& tier) {
            Lines lines = EngineRun().program(exe).environment({{"DVX_TIER", tier}}).replies(input);
            for (std::string& line : lines) line = std::regex_replace(line, timing, "");
            return lines;
        };
        const Lines base = answers("x86-64");
        ASSERT_EQ(base.size(), 10u) << exe;
        for (int i = machine.best; i < jq::kTierCount - 1; ++i) {
            if (!machine.supported[i]) continue;
            const std::string tier(jq::kTierNames[i]);
            EXPECT_EQ(answers(tier), base) << exe << " " << tier;
        }
    }
}

}  // namespace
}  // namespace jq_testing
