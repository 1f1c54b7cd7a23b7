// The command loop as a program: start-up, the protocol commands, the end of the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/search/dual_stats.h"
#include "engine/uci/cpu_tier.h"
#include "engine/uci/testdata/transcript.h"
#include "engine/uci/uci.h"

namespace jq_testing {
namespace {

const std::string kNoNetReason =
    " (default net dravonix-20261030.nnue not found (looked in {dir}/dravonix-20261030.nnue, "
    "./dravonix-20261030.nnue))";

std::string replace_dir(std::string text, const std::string& dir) {
    return text.replace(text.find("{dir}"), 5, dir);
}

TEST(Loop, BannerThenProtocolAnswers) {
    const ProgramRun run = EngineRun().run("uci\nquit\nuci\n");
    EXPECT_EQ(
        split_lines(run.out),
        (Lines{"Dravonix 1 RB by the Tolvane Jieqi developers", "Type help for more information.",
               "id name Dravonix 1 RB", "id author the Tolvane Jieqi developers",
               "option name Hash type spin default 64 min 1 max 16384",
               "option name Threads type spin default 1 min 1 max 256",
               "option name EvalFile type string default dravonix-20261030.nnue",
               "option name Clear Hash type button",
               "option name ChaseRule type combo default skyrule var none var default var "
               "skyrule",
               "uciok"}));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
}

TEST(Loop, BlankCommentAndUnknownLines) {
    EXPECT_EQ(EngineRun().replies("\n   \n# a note\n#\nfoo bar\nUCI\ndebug on\nregister later\n"
                                  "help\n--help\nlicense\n--license\nucinewgame\nstop\n"),
              (Lines{"Unknown command: 'foo bar'. Type help for more information.",
                     "Unknown command: 'UCI'. Type help for more information.",
                     "Dravonix is a jieqi engine communicating through the UCI protocol.",
                     "Dravonix is a jieqi engine communicating through the UCI protocol.",
                     "Dravonix is a jieqi engine communicating through the UCI protocol.",
                     "Dravonix is a jieqi engine communicating through the UCI protocol."}));
}

TEST(Loop, TheLastLineNeedsNoLineEnd) {
    EXPECT_EQ(EngineRun().replies("help"),
              Lines{"Dravonix is a jieqi engine communicating through the UCI protocol."});
}

TEST(Loop, IsreadyTellsTierAndNetOnlyTheFirstTime) {
    const Lines replies = EngineRun().replies("isready\nisready\n");
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0].rfind("info string ISA tier x86-64", 0), 0u) << replies[0];
    EXPECT_TRUE(replies[0].ends_with(" (linux x86_64)")) << replies[0];
    EXPECT_EQ(replies[1].rfind("info string net type small (QNN W ", 0), 0u) << replies[1];
    EXPECT_NE(replies[1].find(" (default dravonix-20261030.nnue, raw "), std::string::npos)
        << replies[1];
    EXPECT_EQ(replies[2], "readyok");
    EXPECT_EQ(replies[3], "readyok");
}

// Each tier this processor runs is its own build, which names itself.
TEST(Loop, IsreadyNamesAForcedTier) {
    const jq::TierDetection machine = jq::detect_tiers(jq::read_cpuid());
    for (int i = machine.best; i < jq::kTierCount; ++i) {
        if (!machine.supported[i]) continue;
        const std::string tier(jq::kTierNames[i]);
        const Lines replies = EngineRun().environment({{"DVX_TIER", tier}}).replies("isready\n");
        EXPECT_EQ(replies.at(0), "info string ISA tier " + tier + " (linux x86_64, DVX_TIER set)");
    }
    EXPECT_EQ(
        EngineRun().environment({{"DVX_TIER", ""}}).replies("isready\n").at(0),
        "info string ISA tier " + std::string(jq::kTierNames[machine.best]) + " (linux x86_64)");
}

TEST(Loop, WithoutNetStartUpAndEveryIsreadySayWhy) {
    const std::string exe = netless_engine();
    const std::string reason = replace_dir(kNoNetReason, folder_of(exe));
    const Lines lines = split_lines(EngineRun().program(exe).run("isready\nisready\n").out);
    const std::string refusal =
        "info string ERROR no evaluation net loaded" + reason + "; set EvalFile; search refused";
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "info string ERROR " + reason.substr(2, reason.size() - 3) +
                            "; set EvalFile to a net file; search refused until a net is loaded");
    EXPECT_EQ(lines[3].rfind("info string ISA tier ", 0), 0u);
    EXPECT_EQ(lines[4], refusal);
    EXPECT_EQ(lines[5], "readyok");
    EXPECT_EQ(lines[6], refusal);
    EXPECT_EQ(lines[7], "readyok");
}

TEST(Loop, ADefaultNetThatFailsToLoadIsNamedWithTheReason) {
    const std::string text = scratch_path("not-a-net");
    std::ofstream(text) << "not a net\n";
    const EngineCopy copy("bad-net", text);
    std::filesystem::remove(text);
    const std::string failure = "default net " + folder_of(copy.exe()) +
                                "/dravonix-20261030.nnue failed to load: unknown net format "
                                "(expected a small QNN net, raw JQQNNUE1 or JQQNNL01 / JQQNNZ01 "
                                "compressed)";
    const Lines replies = EngineRun().program(copy.exe()).replies("isready\neval\nexportnet x\n");
    ASSERT_EQ(replies.size(), 6u);
    EXPECT_EQ(replies[0], "info string ERROR " + failure +
                              "; set EvalFile to a net file; search refused until a net is loaded");
    EXPECT_EQ(replies[2], "info string ERROR no evaluation net loaded (" + failure +
                              "); set EvalFile; search refused");
    EXPECT_EQ(replies[3], "readyok");
    EXPECT_EQ(replies[5], "info string exportnet failed: net <none> not found");
}

TEST(Loop, TheDefaultNetIsAlsoFoundInTheWorkingFolder) {
    const Lines replies = EngineRun()
                              .program(netless_engine())
                              .working_folder(folder_of(JQ_DEFAULT_NET))
                              .replies("isready\n");
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_NE(replies[1].find(" (default dravonix-20261030.nnue, raw "), std::string::npos)
        << replies[1];
}

TEST(Loop, CommandLineRunsOneCommandAndEnds) {
    const ProgramRun run = EngineRun().arguments({"perft", "1"}).run("uci\n");
    const Lines lines = split_lines(run.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].rfind("perft 1 44 (", 0), 0u) << lines[2];
    EXPECT_EQ(run.exit_code, 0);
    // A search from the command line is stopped at once and still gives its move.
    const ProgramRun go = EngineRun().arguments({"go", "depth", "20"}).run("");
    EXPECT_EQ(split_lines(go.out).back().rfind("bestmove ", 0), 0u) << go.out;
    EXPECT_EQ(go.exit_code, 0);
    EXPECT_EQ(EngineRun().arguments({"foo", "--print-tier"}).replies(""),
              Lines{"Unknown command: 'foo --print-tier'. Type help for more information."});
}

TEST(Loop, QuitEndsTheRun) {
    const ProgramRun run = EngineRun().run("quit\nhelp\n");
    EXPECT_EQ(split_lines(run.out).size(), 2u);
    EXPECT_EQ(run.exit_code, 0);
}

TEST(Loop, DualStatsFileOnlyAfterEvaluations) {
    const std::string file = scratch_path("dualstats");
    std::filesystem::remove(file);
    EngineRun().environment({{"DVX_DUALSTATS", file}}).run("uci\neval\nperft 2\nquit\n");
    EXPECT_FALSE(std::filesystem::exists(file));

    // Counters an evaluation left are appended when the run ends.
    ::setenv("DVX_DUALSTATS", file.c_str(), 1);
    jq::dual_stats = {2, 5, 1};
    char name[] = "dravonix", command[] = "isready";
    char* argv[] = {name, command, nullptr};
    EXPECT_EQ(jq::engine_main(2, argv), 0);
    ::unsetenv("DVX_DUALSTATS");
    jq::dual_stats = {};
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "2 5 1\n");
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace jq_testing
