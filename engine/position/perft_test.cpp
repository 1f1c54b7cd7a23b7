#include "engine/position/perft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "engine/position/position_testing.h"
#include "engine/position/reference_rules.h"

namespace {

using namespace jq;
using jq_testing::fen_position;

std::string expected_text(double expected) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", expected);
    return text;
}

// The counts of the start position, from the reference rules and from the engine.
TEST(Perft, StartPositionCounts) {
    Position pos = fen_position(START_FEN);
    const jq_reference::Board ref = jq_testing::reference_board(pos);
    const std::uint64_t counts[] = {44, 1926, 83907};
    for (int depth = 1; depth <= 3; ++depth) {
        EXPECT_EQ(jq_reference::perft(ref, depth), counts[depth - 1]) << depth;
        EXPECT_EQ(pos.perft(depth), counts[depth - 1]) << depth;
    }
    EXPECT_EQ(jq_testing::fen_of(pos), jq_testing::fen_of(fen_position(START_FEN)));
    EXPECT_EQ(pos.key_history.size(), 1u);
}

// Make and unmake work inside the reserved history storage: nothing is allocated per node.
TEST(Perft, MakeAndUnmakeKeepTheHistoryStorage) {
    Position pos = fen_position(START_FEN);
    const void* storage[] = {pos.key_history.data(), pos.check_history.data(),
                             pos.move_history.data(), pos.ply_history.data(), pos.snapshots.data()};
    EXPECT_EQ(pos.perft(4), 3636111u);  // as the reference rules count it, checked once (slow)
    const void* after[] = {pos.key_history.data(), pos.check_history.data(),
                           pos.move_history.data(), pos.ply_history.data(), pos.snapshots.data()};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(storage[i], after[i]) << i;
    EXPECT_EQ(pos.key_history.size(), 1u);
    EXPECT_TRUE(pos.snapshots.empty());
}

TEST(Perftc, StartPositionCounts) {
    Position pos = fen_position(START_FEN);
    const jq_reference::Board ref = jq_testing::reference_board(pos);
    struct Case {
        int depth;
        std::uint64_t leaves;
        const char* expected;
    } cases[] = {{1, 259, "44.000000"}, {2, 66462, "1920.133333"}};
    for (const Case& c : cases) {
        std::uint64_t ref_leaves = 0, leaves = 0;
        EXPECT_EQ(expected_text(jq_reference::perftc(ref, c.depth, ref_leaves)), c.expected);
        EXPECT_EQ(ref_leaves, c.leaves);
        EXPECT_EQ(expected_text(perftc(pos, c.depth, leaves)), c.expected);
        EXPECT_EQ(leaves, c.leaves);
    }
}

TEST(Perft, AgreesWithTheReferenceOnRandomPositions) {
    std::mt19937_64 rng(99);
    for (int trial = 0; trial < 60; ++trial) {
        Position pos = jq_testing::random_position(rng);
        const jq_reference::Board ref = jq_testing::reference_board(pos);
        ASSERT_EQ(pos.perft(3), jq_reference::perft(ref, 3)) << jq_testing::fen_of(pos);
        std::uint64_t leaves = 0, ref_leaves = 0;
        const double expected = perftc(pos, 2, leaves);
        const double ref_expected = jq_reference::perftc(ref, 2, ref_leaves);
        ASSERT_EQ(leaves, ref_leaves) << jq_testing::fen_of(pos);
        ASSERT_NEAR(expected, ref_expected, 1e-9 * ref_expected) << jq_testing::fen_of(pos);
    }
}

TEST(Perftc, SingleKindPoolsCountLikePerft) {
    Position single = fen_position("4k4/9/9/9/9/9/X1X1X1X1X/9/9/4K4 w P5 0 1");
    std::uint64_t leaves = 0;
    const double expected = perftc(single, 3, leaves);
    EXPECT_EQ(leaves, single.perft(3));
    EXPECT_DOUBLE_EQ(expected, static_cast<double>(leaves));
    Position mixed = fen_position("4k4/9/9/9/9/9/X1X1X1X1X/9/9/4K4 w P4R1 0 1");
    leaves = 0;
    perftc(mixed, 2, leaves);
    EXPECT_GT(leaves, mixed.perft(2));
    leaves = 0;
    EXPECT_EQ(perftc(mixed, 0, leaves), 1.0);
    EXPECT_EQ(leaves, 1u);
}

TEST(MoveText, CoordinatesOnly) {
    EXPECT_EQ(move_to_uci(make_move(31, 40)), "e3e4");
    EXPECT_EQ(move_to_uci(MOVE_NONE), "0000");
    EXPECT_EQ(move_to_uci(with_identity(make_move(19, 22), CANNON)), "b2e2");
    EXPECT_EQ(move_to_uci(make_move(0, 89)), "a0i9");
}

}  // namespace
