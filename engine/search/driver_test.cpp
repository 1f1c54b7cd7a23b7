// Whole searches through Searcher::go: mates proved by brute force, repeatable results, limits.

#include "engine/search/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/position/perft.h"
#include "engine/position/position_testing.h"
#include "engine/search/search_testing.h"

namespace jq_test {
namespace {

using jq::Move;
using jq::Position;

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

}  // namespace
}  // namespace jq_test
