// Whole searches through Searcher::go: mates proved by brute force, repeatable results, limits.

#include "engine/search/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/position/perft.h"
#include "engine/position/position_testing.h"
#include "engine/search/params.h"
#include "engine/search/search_testing.h"

namespace jq_testing {
namespace {

using jq::Move;
using jq::Position;
using jq_testing::ParamOverride;

// Every identity a reveal by the side to move can bring, or the move itself for a face-up mover.
std::vector<Move> outcomes(const Position& pos, Move m) {
    if (jq::piece_type(pos.board[jq::move_from(m)]) != jq::FACE_DOWN) return {m};
    std::vector<Move> all;
    for (int identity = 0; identity < jq::IDENTITY_COUNT; ++identity) {
        if (pos.pool[pos.side_to_move][identity] > 0)
            all.push_back(jq::with_identity(m, identity + jq::ROOK));
    }
    return all;
}

bool defender_lost(Position& pos, int moves_left);
bool move_wins(Position& pos, int moves_left, Move m);

// Can the side to move force a win (the opponent without a legal move) within `moves_left`
// of its own moves, whatever identities the reveals bring?
bool attacker_wins(Position& pos, int moves_left) {
    if (moves_left == 0) return false;
    Move list[jq::MAX_MOVES];
    const int n = pos.legal_moves(list);
    for (int i = 0; i < n; ++i) {
        if (move_wins(pos, moves_left, list[i])) return true;
    }
    return false;
}

// Does `m` win within `moves_left` for every identity it may reveal?
bool move_wins(Position& pos, int moves_left, Move m) {
    for (const Move outcome : outcomes(pos, m)) {
        jq::UndoInfo undo;
        pos.do_move(outcome, undo);
        const bool lost = defender_lost(pos, moves_left - 1);
        pos.undo_move(outcome, undo);
        if (!lost) return false;
    }
    return true;
}

// Is the side to move lost: no legal move now, or every move and identity leaves the opponent
// a win within `moves_left`?
bool defender_lost(Position& pos, int moves_left) {
    Move list[jq::MAX_MOVES];
    const int n = pos.legal_moves(list);
    for (int i = 0; i < n; ++i) {
        for (const Move outcome : outcomes(pos, list[i])) {
            jq::UndoInfo undo;
            pos.do_move(outcome, undo);
            const bool wins = attacker_wins(pos, moves_left);
            pos.undo_move(outcome, undo);
            if (!wins) return false;
        }
    }
    return true;
}

jq::SearchResult search(const std::string& fen, const jq::Limits& limits) {
    static jq::Searcher searcher(16);
    searcher.clear();
    const Position pos = jq_testing::fen_position(fen);
    return searcher.go(
        pos, limits, [](const std::string&) {}, true);
}

jq::Limits depth_limit(int depth) {
    jq::Limits limits;
    limits.depth = depth;
    return limits;
}

struct MateCase {
    const char* name;
    const char* fen;
    int moves;  // the win (or the loss, for a side to move that is lost) in this many moves
    bool side_to_move_wins;
};

const MateCase kMates[] = {
    {"two rooks, mate in 1", "4k4/R8/9/9/9/9/9/9/1R7/3K5 w - 0 1", 1, true},
    {"stalemate in 1 loses", "4k4/9/4P4/9/9/9/9/9/3R2R2/4K4 w - 0 1", 1, true},
    {"two rooks, mate in 2", "4k4/9/R8/9/9/9/9/9/1R7/3K5 w - 0 1", 2, true},
    {"rook and king, mate in 3", "9/4k4/9/9/9/9/9/9/9/R3K4 w - 0 1", 3, true},
    {"with face-down pieces, mate in 2", "4k4/9/R8/9/9/9/X8/9/1R7/3K5 w P1 0 1", 2, true},
    {"the side to move is mated in 2", "4k4/9/9/9/9/9/9/2R6/1R7/3K5 b - 0 1", 2, false},
};

TEST(Driver, MatesFoundAtTheirDistanceWithAMoveTheProverAccepts) {
    for (const MateCase& c : kMates) {
        Position pos = jq_testing::fen_position(c.fen);
        if (c.side_to_move_wins) {
            ASSERT_TRUE(attacker_wins(pos, c.moves)) << c.name;
            ASSERT_FALSE(attacker_wins(pos, c.moves - 1)) << c.name;
        } else {
            ASSERT_TRUE(defender_lost(pos, c.moves)) << c.name;
            ASSERT_FALSE(defender_lost(pos, c.moves - 1)) << c.name;
        }
        const jq::SearchResult r = search(c.fen, depth_limit(2 * c.moves + 1));
        if (c.side_to_move_wins) {
            EXPECT_EQ(r.score, jq::SCORE_MATE - (2 * c.moves - 1)) << c.name;
            EXPECT_TRUE(move_wins(pos, c.moves, r.best_move))
                << c.name << ": " << jq::move_to_uci(r.best_move);
        } else {
            EXPECT_EQ(r.score, -(jq::SCORE_MATE - 2 * c.moves)) << c.name;
        }
        EXPECT_EQ(r.depth, 2 * c.moves + 1) << c.name;
    }
}

// The start position and the first positions after a few moves and reveals.
const char* const kOpenings[] = {
    jq::START_FEN,
    "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/4P4/X1X3X1X/1X5X1/9/XXXXKXXXX b "
    "R2A2C2P4N2B2r2a2c2p5n2b2 1 1",
    "r1xxkxxxx/9/1x5c1/x1x1x1x1x/9/9/X1X1X1X1X/1C5X1/9/XXXXKXXXX w R2A2C1P5N2B2r1a2c1p5n2b2 2 2",
    "2xakxxxx/4r4/1x5c1/x1x1x1x1p/9/2P6/X3X1X1X/1C5X1/9/XXXXKXXXX w "
    "R2A2C1P4N2B2r1a1c1p4n2b2 0 4",
};

TEST(Driver, OpeningsAtDepthFiveGiveALegalMoveAndRepeatInFreshSearchers) {
    for (const char* fen : kOpenings) {
        const Position pos = jq_testing::fen_position(fen);
        jq::SearchResult results[2];
        for (jq::SearchResult& r : results) {
            jq::Searcher searcher(16);
            r = searcher.go(
                pos, depth_limit(5), [](const std::string&) {}, true);
        }
        Move legal[jq::MAX_MOVES];
        const int n = pos.legal_moves(legal);
        EXPECT_NE(std::find(legal, legal + n, results[0].best_move), legal + n) << fen;
        EXPECT_EQ(results[0].depth, 5) << fen;
        EXPECT_GT(results[0].nodes, 0u) << fen;
        EXPECT_EQ(results[0].nodes, results[1].nodes) << fen;
        EXPECT_EQ(results[0].best_move, results[1].best_move) << fen;
        EXPECT_EQ(results[0].score, results[1].score) << fen;
        EXPECT_EQ(results[0].pv, results[1].pv) << fen;
    }
}

struct Signature {
    const char* move;
    int score;
    std::uint64_t nodes;
};

// Depth-6 searches of the openings from fresh searchers; this test runs in the host build and
// in a plain x86-64 build, so every tier gives these. A change meant to alter the search
// updates them.
TEST(Driver, OpeningsGiveTheSameSignatureOnEveryTier) {
    const Signature expected[] = {
        {"h2h6", 34, 7507}, {"b7b3", 45, 7980}, {"b2c2", 439, 3473}, {"b2a2", 344, 3471}};
    for (int i = 0; i < 4; ++i) {
        jq::Searcher searcher(16);
        const jq::SearchResult r = searcher.go(
            jq_testing::fen_position(kOpenings[i]), depth_limit(6), [](const std::string&) {},
            true);
        EXPECT_EQ(jq::move_to_uci(r.best_move), expected[i].move) << kOpenings[i];
        EXPECT_EQ(r.score, expected[i].score) << kOpenings[i];
        EXPECT_EQ(r.nodes, expected[i].nodes) << kOpenings[i];
    }
}

struct TimeCase {
    const char* name;
    jq::Limits limits;
    bool time_limited, clock_mode;
    std::int64_t maximum_ms, optimum_ms;
};

jq::Limits timed(int movetime, int wtime, bool infinite = false) {
    jq::Limits limits;
    limits.movetime = movetime;
    limits.time[jq::RED] = wtime;
    limits.infinite = infinite;
    return limits;
}

TEST(TimeAllocation, BudgetsFromMovetimeAndClock) {
    const TimeCase cases[] = {
        {"movetime 1000", timed(1000, 0), true, false, 990, 1980},
        {"movetime 50", timed(50, 0), true, false, 45, 90},
        {"movetime 5", timed(5, 0), true, false, 5, 10},
        {"wtime 60000", timed(0, 60000), true, true, 12000, 3000},
        {"wtime 20", timed(0, 20), true, true, 1, 1},
        {"an overdrawn clock", timed(0, -5), true, true, 1, 1},
        {"infinite with a clock", timed(0, 60000, true), false, false, 0, 0},
        {"infinite with movetime 500", timed(500, 0, true), true, false, 490, 980},
        {"no clock for red",
         [] {
             jq::Limits l;
             l.time[jq::BLACK] = 60000;
             return l;
         }(),
         false, false, 0, 0},
    };
    for (const TimeCase& c : cases) {
        const jq::TimeBudget b = jq::allocate_time(c.limits, jq::RED, 0);
        EXPECT_EQ(b.time_limited, c.time_limited) << c.name;
        EXPECT_EQ(b.clock_mode, c.clock_mode) << c.name;
        EXPECT_EQ(b.maximum_ms, c.maximum_ms) << c.name;
        EXPECT_EQ(b.optimum_ms, c.optimum_ms) << c.name;
    }
}

TEST(TimeAllocation, TheSoftBudgetFollowsTheBestMovesStability) {
    jq::Searcher searcher(0);
    jq::SearcherState& state = searcher.state();
    const jq::TimeBudget b = jq::allocate_time(timed(0, 60000), jq::RED, 0);
    state.clock_mode = b.clock_mode;
    state.optimum_ms = b.optimum_ms;
    EXPECT_EQ(jq::iteration_budget(state, 1, 0.0, 0, 0), 1500.0);
    EXPECT_EQ(jq::iteration_budget(state, 2, 1.0, 0, 0), 4500.0);
    state.clock_mode = false;
    state.optimum_ms = 1980;
    EXPECT_EQ(std::int64_t(jq::iteration_budget(state, 2, 1.0, 0, 0)), 1089);
}

TEST(Driver, ScoresAsCentipawnsOrMovesToMate) {
    const std::pair<int, const char*> cases[] = {{0, "cp 0"},
                                                 {-250, "cp -250"},
                                                 {31879, "cp 31879"},
                                                 {jq::SCORE_MATE - 1, "mate 1"},
                                                 {jq::SCORE_MATE - 5, "mate 3"},
                                                 {-(jq::SCORE_MATE - 4), "mate -2"},
                                                 {-(jq::SCORE_MATE - 1), "mate 0"}};
    for (const auto& [score, text] : cases) EXPECT_EQ(jq::score_text(score), text) << score;
}

TEST(Driver, HelpersSkipDepthsByTheirIndex) {
    ParamOverride skip(jq::SmpSkip, 1);
    const int expected[4][3] = {{0, 0, 0}, {5, 8, 11}, {4, 7, 10}, {3, 6, 9}};
    for (int index = 1; index < 4; ++index) {
        std::vector<int> skipped;
        for (int d = 1; d <= 11; ++d) {
            if (jq::helper_skips(index, d)) skipped.push_back(d);
        }
        EXPECT_EQ(skipped,
                  (std::vector<int>{expected[index][0], expected[index][1], expected[index][2]}))
            << index;
    }
    EXPECT_FALSE(jq::helper_skips(0, 6));
}

TEST(Driver, TheVoteWeighsDepthAndScore) {
    ParamOverride vote(jq::SmpVote, 1);
    jq::Searcher searcher(0);
    searcher.set_threads(3);
    auto& threads = searcher.state().threads;
    const Move a = jq::make_move(1, 10), b = jq::make_move(2, 11);
    const struct {
        Move move;
        int depth, score;
    } results[] = {{a, 10, 50}, {a, 9, 40}, {b, 10, 60}};
    for (int i = 0; i < 3; ++i) {
        threads[i]->best_move = results[i].move;
        threads[i]->completed_depth = results[i].depth;
        threads[i]->best_score = results[i].score;
    }
    EXPECT_EQ(jq::reporting_thread(searcher.state()), 0) << "366 for a against 340 for b";
    threads[1]->best_score = 20;  // a: 10 * 44 + 9 * 14 = 566, b: 10 * 54 = 540
    EXPECT_EQ(jq::reporting_thread(searcher.state()), 0);
    threads[0]->completed_depth = 4;  // a: 4 * 44 + 126 = 302
    EXPECT_EQ(jq::reporting_thread(searcher.state()), 2);
}

TEST(Driver, AOneBucketTableCountsAtMostFourEntries) {
    jq::Searcher searcher(0);
    const jq::Position pos = jq_testing::fen_position(jq::START_FEN);
    searcher.go(
        pos, depth_limit(4), [](const std::string&) {}, true);
    EXPECT_LE(jq::hashfull(searcher.state().table), 4);
    EXPECT_GT(jq::hashfull(searcher.state().table), 0);
}

struct LinesCase {
    const char* name;
    jq::Limits limits;
};

std::vector<std::string> lines_of(const jq::Limits& limits,
                                  const std::string& fen = jq::START_FEN) {
    jq::Searcher searcher(1);
    std::vector<std::string> lines;
    searcher.go(
        jq_testing::fen_position(fen), limits,
        [&](const std::string& line) { lines.push_back(line); }, true);
    return lines;
}

TEST(Driver, OneInfoLinePerCompletedIterationAndTheVirtualTime) {
    const std::vector<std::string> one = lines_of(depth_limit(1));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].rfind("info depth 1 seldepth ", 0), 0u) << one[0];
    EXPECT_NE(one[0].find(" multipv 1 score cp "), std::string::npos) << one[0];
    EXPECT_EQ(one[0].find("bound"), std::string::npos) << one[0];

    ParamOverride virtual_time(jq::NodesTime, 1000);
    jq::Searcher searcher(1);
    std::vector<std::string> lines;
    const jq::SearchResult r = searcher.go(
        jq_testing::fen_position(jq::START_FEN), depth_limit(5),
        [&](const std::string& line) { lines.push_back(line); }, true);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines.back(), "info string vtime " + std::to_string(r.nodes / 1000) + " nodes " +
                                std::to_string(r.nodes));
    EXPECT_EQ(r.time_ms, std::int32_t(r.nodes / 1000));
}

struct BoundLinesCase {
    int NodesTime;
    int lower, upper;
};

// The third opening's aspiration windows fail high once at depth 4 and low four times at depth 7;
// NodesTime 1 makes a millisecond of each node, NodesTime 100 keeps the search under a second.
TEST(Driver, BoundLinesAfterFailsOnceASecondHasPassed) {
    for (const BoundLinesCase c : {BoundLinesCase{1, 1, 4}, BoundLinesCase{100, 0, 0}}) {
        ParamOverride virtual_time(jq::NodesTime, c.NodesTime);
        int lower = 0, upper = 0, exact = 0;
        for (const std::string& line : lines_of(depth_limit(7), kOpenings[2])) {
            if (line.rfind("info depth ", 0) != 0) continue;
            const bool is_lower = line.find(" lowerbound nodes ") != std::string::npos;
            const bool is_upper = line.find(" upperbound nodes ") != std::string::npos;
            lower += is_lower;
            upper += is_upper;
            exact += !is_lower && !is_upper;
            if (is_lower || is_upper) {
                EXPECT_GT(std::stoi(line.substr(line.find(" time ") + 6)), 1000) << line;
            }
        }
        EXPECT_EQ(lower, c.lower) << "NodesTime " << c.NodesTime;
        EXPECT_EQ(upper, c.upper) << "NodesTime " << c.NodesTime;
        EXPECT_EQ(exact, 7) << "NodesTime " << c.NodesTime;
    }
}

TEST(Driver, AMateLimitCapsTheDepthAndEndsAtTheMate) {
    jq::Limits limits;
    limits.mate = 3;
    jq::Searcher searcher(1);
    const jq::SearchResult r = searcher.go(
        jq_testing::fen_position(kMates[0].fen), limits, [](const std::string&) {}, true);
    EXPECT_EQ(searcher.state().depth_limit, 6);
    EXPECT_EQ(r.score, jq::SCORE_MATE - 1);
    EXPECT_LT(r.depth, 6) << "a mate in 1 ends the iterations";
}

TEST(Driver, WithoutLegalMovesNoMoveNoScoreAndNoLine) {
    const std::vector<std::string> lines =
        lines_of(depth_limit(3), "4k4/9/4P4/9/9/9/9/9/3R1R3/4K4 b - 0 1");
    EXPECT_TRUE(lines.empty());
    jq::Searcher searcher(1);
    const jq::SearchResult r = searcher.go(
        jq_testing::fen_position("4k4/9/4P4/9/9/9/9/9/3R1R3/4K4 b - 0 1"), depth_limit(3),
        [](const std::string&) {}, true);
    EXPECT_EQ(r.best_move, jq::MOVE_NONE);
    EXPECT_EQ(r.score, jq::SCORE_NONE);
}

}  // namespace
}  // namespace jq_testing
