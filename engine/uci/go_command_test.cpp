// The go command through the real executable: its replies, its one bestmove per search, the
// ponder and stop protocol, repeatable lines and the clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/position/move_token.h"
#include "engine/position/perft.h"
#include "engine/position/position_testing.h"
#include "engine/uci/cpu_tier.h"
#include "engine/uci/testdata/transcript.h"
#include "engine/uci/testdata/uci_session.h"

namespace jq_testing {
namespace {

int count_prefix(const Lines& lines, const std::string& prefix) {
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST(Go, RepliesWithoutASearch) {
    jq::Position start = jq_testing::fen_position(jq::START_FEN);
    const std::string perft3 = std::to_string(start.perft(3));
    const struct {
        const char* input;
        Lines replies;
    } cases[] = {
        {"go perft 3\n", {"Nodes searched: " + perft3}},
        {"go searchmoves a0a1b zz\n",
         {"info string no legal moves in searchmoves", "bestmove 0000"}},
        {"go searchmoves depth 1\n",
         {"info string no legal moves in searchmoves", "bestmove 0000"}},
        {"position fen 4k4/9/4P4/9/9/9/9/9/3R1R3/4K4 b - 0 1\ngo depth 3\n", {"bestmove 0000"}},
    };
    for (const auto& c : cases) EXPECT_EQ(EngineRun().replies(c.input), c.replies) << c.input;
    EXPECT_EQ(EngineRun().program(netless_engine()).replies("go depth 1\n").back(),
              "bestmove (none)");
}

TEST(Go, ADepthSearchReportsEachIterationThenItsMoveAndPonderMove) {
    UciSession s(JQ_DRAVONIX);
    s.send("position fen 4k4/9/9/9/9/9/9/9/1R7/3K5 w - 0 1");
    s.send("go depth 3");
    const std::string best = s.await("bestmove ");
    ASSERT_FALSE(best.empty());
    EXPECT_EQ(s.count("info depth "), 3);
    EXPECT_EQ(s.count("info depth 1 "), 1);
    EXPECT_TRUE(std::regex_match(best, std::regex("bestmove [a-i][0-9][a-i][0-9] ponder "
                                                  "[a-i][0-9][a-i][0-9]")))
        << best;
    s.send("quit");
    EXPECT_EQ(s.finish(), 0);
}

TEST(Go, InfiniteSearchesUntilStopAndThenAnswers) {
    UciSession s(JQ_DRAVONIX);
    s.send("position fen 4k4/9/9/9/9/9/9/9/1R7/3K5 w - 0 1");
    s.send("go infinite depth 2");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.send("isready");
    ASSERT_EQ(s.await("readyok"), "readyok");
    EXPECT_EQ(s.count("bestmove"), 0) << "held until stop";
    s.send("stop");
    EXPECT_FALSE(s.await("bestmove ", 10000).empty());
    s.send("go depth 1");
    EXPECT_FALSE(s.await("bestmove ", 10000).empty());
    s.send("quit");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.count("bestmove"), 2);
}

// Limits that cannot be read leave a search without an end of its own.
TEST(Go, UnreadableLimitsSearchUntilStop) {
    for (const char* go : {"go depth x", "go perft 0"}) {
        UciSession s(JQ_DRAVONIX);
        s.send(go);
        ASSERT_FALSE(s.await("info depth 6 ").empty()) << go;
        s.send("isready");
        ASSERT_EQ(s.await("readyok"), "readyok");
        EXPECT_EQ(s.count("bestmove"), 0) << go;
        s.send("stop");
        EXPECT_FALSE(s.await("bestmove ", 10000).empty()) << go;
        s.send("quit");
        EXPECT_EQ(s.finish(), 0);
    }
}

// A stop, a go or a quit while a search runs first ends that search with its bestmove.
TEST(Go, AStopAGoOrAQuitEndsTheRunningSearchFirst) {
    UciSession s(JQ_DRAVONIX);
    s.send("isready");  // the first answer also names the tier and the net
    ASSERT_EQ(s.await("readyok"), "readyok");
    s.send("go infinite");
    ASSERT_FALSE(s.await("info depth 3 ").empty());
    s.send("stop");
    s.send("isready");
    ASSERT_EQ(s.await("readyok"), "readyok");
    EXPECT_EQ(s.lines.at(s.lines.size() - 2).rfind("bestmove ", 0), 0u);
    s.send("go infinite");
    ASSERT_FALSE(s.await("info depth 3 ").empty());
    s.send("position fen 4k4/9/9/9/9/9/9/9/1R7/3K5 w - 0 1");
    s.send("go depth 1");
    ASSERT_FALSE(s.await("bestmove ").empty());
    // The lines up to the second bestmove, that of the search the go ended.
    Lines before;
    for (int moves = 0; moves < 2;) {
        before.push_back(s.lines.at(before.size()));
        moves += before.back().rfind("bestmove ", 0) == 0;
    }
    EXPECT_EQ(count_prefix(before, "info depth 1 "), 2)
        << "the new search starts after the old one's move";
    const std::string second = s.await("bestmove ");
    EXPECT_TRUE(std::regex_match(second, std::regex("bestmove [a-i][0-9][a-i][0-9]")))
        << "a line of one move has no ponder move: " << second;
    EXPECT_EQ(s.count("info depth 1 "), 3);
    s.send("go infinite");
    ASSERT_FALSE(s.await("info depth 3 ").empty());
    s.send("quit");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.count("bestmove"), 4);
    EXPECT_EQ(s.lines.back().rfind("bestmove ", 0), 0u);
}

TEST(Go, AGuiSessionGetsOneBestmovePerGo) {
    UciSession s(JQ_DRAVONIX);
    s.send("uci");
    ASSERT_EQ(s.await("uciok"), "uciok");
    s.send("isready");
    ASSERT_EQ(s.await("readyok"), "readyok");
    s.send("setoption name Hash value 16");
    s.send("setoption name Threads value 2");
    s.send("ucinewgame");
    s.send("position startpos moves h2e2R h9g7n");
    s.send("go wtime 2000 btime 2000 winc 100 binc 100");
    ASSERT_FALSE(s.await("bestmove ").empty());
    s.send("position startpos moves h2e2R h9g7n b0c2N c6c5p");
    s.send("go ponder wtime 2000 btime 2000 winc 100 binc 100");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    s.send("ponderhit");
    ASSERT_FALSE(s.await("bestmove ").empty());
    s.send("go ponder wtime 2000 btime 2000");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(s.count("bestmove"), 2) << "a ponder search holds its move";
    s.send("stop");
    ASSERT_FALSE(s.await("bestmove ").empty());
    s.send(
        "position fen xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w "
        "R2A2C2P5N2B2r2a2c2p5n2b2 0 1 moves e3e4P c6c5p");
    s.send("go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    s.send("stop");
    ASSERT_FALSE(s.await("bestmove ").empty());
    s.send("quit");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.count("bestmove"), 4);
    EXPECT_EQ(s.count("info string search failed"), 0);
}

TEST(Go, APonderhitAtOnceStillEndsTheSearchWithoutStop) {
    UciSession s(JQ_DRAVONIX);
    for (int i = 0; i < 200; ++i) {
        s.send("go ponder wtime 1000 btime 1000");
        s.send("ponderhit");
        ASSERT_FALSE(s.await("bestmove ", 10000).empty()) << "search " << i;
    }
    s.send("quit");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.count("bestmove"), 200);
}

// The lines of completed iterations without their time and speed, and the bestmove.
Lines repeatable_lines(const std::string& tier, const std::string& go) {
    UciSession s(JQ_DRAVONIX, tier);
    s.send("setoption name NodesTime value 1000");
    s.send(go);
    s.await("bestmove ");
    s.send("quit");
    s.finish();
    Lines kept;
    const std::regex timing(" nps [0-9]+| time [0-9]+");
    for (const std::string& line : s.lines) {
        if (line.rfind("info depth ", 0) == 0 && line.find("bound") == std::string::npos)
            kept.push_back(std::regex_replace(line, timing, ""));
        if (line.rfind("bestmove ", 0) == 0 || line.rfind("info string vtime", 0) == 0)
            kept.push_back(line);
    }
    return kept;
}

TEST(Go, OneThreadGivesTheSameLinesOnEveryTierAndInEveryRun) {
    const jq::TierDetection machine = jq::detect_tiers(jq::read_cpuid());
    for (const char* go : {"go depth 7", "go wtime 10000 btime 10000"}) {
        const Lines reference = repeatable_lines("", go);
        ASSERT_GT(reference.size(), 2u) << go;
        EXPECT_EQ(repeatable_lines("", go), reference) << go;
        for (int i = 0; i < jq::kTierCount; ++i) {
            if (!machine.supported[i]) continue;
            const std::string tier(jq::kTierNames[i]);
            EXPECT_EQ(repeatable_lines(tier, go), reference) << go << " on " << tier;
        }
    }
}

TEST(Go, BadLinesGetTheirTextsAndTheEngineKeepsAnswering) {
    const std::vector<std::string> pool = {"go depth x",
                                           "go searchmoves a0a1b zz",
                                           "go nodes -1",
                                           "go wtime -5 btime -5",
                                           "go movetime 99999999999",
                                           "go depth",
                                           "go mate -3 depth 1",
                                           "go nodes 3000",
                                           "setoption",
                                           "setoption name Threads value abc",
                                           "setoption name Hash value -5",
                                           "setoption name Threads value 0",
                                           "setoption name ChaseRule value 7",
                                           "setoption name ChanceK value 99999",
                                           "setoption name",
                                           "position",
                                           "position fen x",
                                           "position startpos moves z9z9",
                                           "position startpos moves h2e2R",
                                           "stop",
                                           "ponderhit",
                                           "go ponder depth 2",
                                           "go infinite nodes 2000",
                                           "ucinewgame"};
    std::mt19937 rng(16);
    std::string input;
    int gos = 0;
    for (int i = 0; i < 150; ++i) {
        const std::string& line = pool[rng() % pool.size()];
        gos += line.rfind("go", 0) == 0;
        input += line + "\n";
    }
    const ProgramRun run = EngineRun().run(input + "isready\n");
    EXPECT_EQ(run.exit_code, 0);
    const Lines lines = split_lines(run.out);
    EXPECT_EQ(count_prefix(lines, "readyok"), 1);
    EXPECT_LE(count_prefix(lines, "bestmove"), gos);
    EXPECT_GE(count_prefix(lines, "info string invalid value for option Threads: stoi"), 1);
}

// The token of a bestmove as a game record writes it: a reveal takes the first identity left in
// the mover's pool, and the move is played on `pos`.
std::string played_token(jq::Position& pos, const std::string& move) {
    std::string token = move;
    const jq::Move m = jq::coordinate_move(move);
    const int code = pos.board[jq::move_from(m)];
    if (jq::piece_type(code) == jq::FACE_DOWN) {
        const int side = jq::piece_side(code);
        int identity = 0;
        while (pos.pool[side][identity] == 0) ++identity;
        const char letter = jq::PIECE_LETTERS[identity + jq::ROOK];
        token += side == jq::RED ? letter : char(letter + 32);
    }
    std::string reason;
    EXPECT_TRUE(jq::apply_move_token(pos, token, &reason)) << token << ": " << reason;
    return token;
}

// Plays both sides as a GUI would, each side with 3000 ms and 100 ms a move, while every core
// is kept busy; the engine loses on time when a reply comes after its side's time left.
TEST(Go, NeverLosesOnTimeOnALoadedMachine) {
    std::atomic<bool> done{false};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
        load.emplace_back([&] {
            volatile std::uint64_t x = 0;
            while (!done.load(std::memory_order_relaxed)) x = x + 1;
        });
    }
    UciSession s(JQ_DRAVONIX);
    jq::Position pos = jq_testing::fen_position(jq::START_FEN);
    long long left[2] = {3000, 3000};
    std::string moves;
    long long used = 0, allotted = 0;
    for (int ply = 0; ply < 60; ++ply) {
        const int side = ply % 2;
        std::string position = "position startpos";
        if (!moves.empty()) position += " moves" + moves;
        s.send(position);
        const auto start = std::chrono::steady_clock::now();
        s.send("go wtime " + std::to_string(left[0]) + " btime " + std::to_string(left[1]) +
               " winc 100 binc 100");
        const std::string best = s.await("bestmove ", int(left[side]) + 5000);
        const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
        used += ms;
        allotted += left[side];
        ASSERT_FALSE(best.empty()) << "ply " << ply;
        ASSERT_LT(ms, left[side]) << "lost on time at ply " << ply;
        left[side] += 100 - ms;
        const std::string move = best.substr(9, 4);
        if (move == "0000") break;
        moves += ' ';
        moves += played_token(pos, move);
    }
    done = true;
    for (std::thread& t : load) t.join();
    s.send("quit");
    EXPECT_EQ(s.finish(), 0);
    std::printf("clock check: %lld ms used of %lld ms allotted\n", used, allotted);
}

}  // namespace
}  // namespace jq_testing
