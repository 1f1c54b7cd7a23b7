#include "engine/eval/classical.h"

#include <gtest/gtest.h>

#include "engine/position/position_testing.h"

namespace jq {
namespace {

using jq_testing::board_position;

constexpr jq_testing::Pools kNoPools = {};

// Kings on e0 and d9 (off the files used below), plus the given pieces.
Position with_kings(const char* ranks_9_to_0) {
    return board_position(ranks_9_to_0, RED, kNoPools);
}

TEST(ClassicalEval, PawnTermsByRankAndFile) {
    struct Case {
        const char* board;
        int side, want;
    };
    const Case cases[] = {
        {"3k5/9/9/9/9/9/9/9/9/4K4", RED, 0},       // kings alone
        {"3k5/9/9/9/9/P8/9/9/9/4K4", RED, 100},    // own rank 4
        {"3k5/9/9/9/P8/9/9/9/9/4K4", RED, 215},    // rank 5, a-file
        {"3k5/9/9/9/4P4/9/9/9/9/4K4", RED, 239},   // rank 5, e-file
        {"P2k5/9/9/9/9/9/9/9/9/4K4", RED, 200},    // last rank, a-file
        {"3k5/9/9/9/9/p8/9/9/9/4K4", BLACK, 215},  // black pawn, own rank 5
        {"3k5/9/9/9/9/9/9/9/9/p3K4", BLACK, 200},  // black pawn on its last rank
    };
    for (const Case& c : cases)
        EXPECT_EQ(classical_eval_side(with_kings(c.board), c.side), c.want) << c.board;
}

TEST(ClassicalEval, RookAndCannonMobility) {
    // A rook on a0 boxed in by its own pieces on a1 and b0 (pawns off their scoring ranks).
    EXPECT_EQ(classical_eval_side(with_kings("3k5/9/9/9/9/9/9/9/P8/RP2K4"), RED), 900 + 100 + 100);
    // A rook on e4 boxed in by black pieces on all four neighbouring squares.
    EXPECT_EQ(classical_eval_side(with_kings("3k5/9/9/9/4p4/3pRp3/4p4/9/9/4K4"), RED), 900);
    // A rook on e4 with the kings on e0 and d9: 5 up to e9, 3 down to e1, 4 left, 4 right.
    EXPECT_EQ(classical_eval_side(with_kings("3k5/9/9/9/9/4R4/9/9/9/4K4"), RED), 900 + 6 * 16);
    // A cannon on the enemy king's file (d) and on another file (f), both with mobility 16.
    const int on_file = classical_eval_side(with_kings("3k1a3/9/9/9/9/3C5/9/9/9/4K4"), RED);
    const int off_file = classical_eval_side(with_kings("3k1a3/9/9/9/9/5C3/9/9/9/4K4"), RED);
    EXPECT_EQ(off_file, 450 + 2 * 16);
    EXPECT_EQ(on_file - off_file, 25);
}

TEST(ClassicalEval, KnightsFaceDownAndTheStartPosition) {
    EXPECT_EQ(classical_eval_side(with_kings("3k5/9/9/9/9/9/9/9/9/N3K4"), RED), 400);
    EXPECT_EQ(classical_eval_side(with_kings("3k5/9/9/9/9/9/4N4/9/9/4K4"), RED), 420 + 32);
    const Position start =
        board_position("xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX", RED);
    EXPECT_EQ(start.hidden_value[RED], 328);
    EXPECT_EQ(classical_eval_side(start, RED), 15 * 328);
    EXPECT_EQ(classical_eval_side(start, BLACK), 15 * 328);
    EXPECT_EQ(classical_score(start), 20);
    EXPECT_EQ(material_balance(start), 0);
}

// Red's knights and pawns make 1000, black's 900; the side to move gets its difference plus 20.
TEST(ClassicalEval, ScoreIsFromTheSideToMove) {
    const char* board = "n2k4n/9/9/p8/9/9/P1P6/9/9/N3K3N";
    const Position red = board_position(board, RED, kNoPools);
    const Position black = board_position(board, BLACK, kNoPools);
    EXPECT_EQ(classical_eval_side(red, RED), 1000);
    EXPECT_EQ(classical_eval_side(red, BLACK), 900);
    EXPECT_EQ(classical_score(red), 120);
    EXPECT_EQ(classical_score(black), -80);
}

TEST(ClassicalEval, MaterialBalanceIsFromTheSideToMove) {
    const Position red = board_position("3k5/9/9/9/9/9/9/9/9/R3K1C2", RED, kNoPools);
    const Position black = board_position("3k5/9/9/9/9/9/9/9/9/R3K1C2", BLACK, kNoPools);
    EXPECT_EQ(material_balance(red), 1350);
    EXPECT_EQ(material_balance(black), -1350);
}

}  // namespace
}  // namespace jq
