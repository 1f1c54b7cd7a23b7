#include "engine/position/position.h"

#include <gtest/gtest.h>

#include "engine/position/position_testing.h"

namespace {

using namespace jq;
using jq_testing::board_position;

constexpr const char* START_BOARD = "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX";

TEST(Position, DefaultConstructedIsEmptyWithRoomForHistory) {
    Position pos;
    EXPECT_EQ(pos.king_square[RED], -1);
    EXPECT_EQ(pos.king_square[BLACK], -1);
    EXPECT_EQ(pos.piece_count[RED], 0);
    EXPECT_TRUE(pos.occupancy.empty());
    EXPECT_GE(pos.key_history.capacity(), 1024u);
    EXPECT_GE(pos.ply_history.capacity(), 1024u);
    EXPECT_GE(pos.snapshots.capacity(), 256u);
}

TEST(Position, FinishSetupWithoutKingsIsNotOk) {
    Position pos;
    pos.finish_setup();
    EXPECT_EQ(pos.setup_ok, 0);
    pos.side_to_move = 5;
    pos.king_square[RED] = 4;
    pos.finish_setup();
    EXPECT_EQ(pos.setup_ok, 0);
}

TEST(Position, SetupOkOnlyWhenTheEnemyKingIsSafe) {
    struct Case {
        const char* board;
        int side;
        int ok;
    } cases[] = {
        {"4k4/9/9/9/9/9/9/9/9/4K4", RED, 0},  // facing kings on an open file
        {"4k4/9/9/9/9/9/9/9/9/4K4", BLACK, 0},
        {"4k4/9/9/9/4P4/9/9/9/9/4K4", RED, 1},
        {"4k4/4R4/9/9/9/9/9/9/9/3K5", RED, 0},
        {"4k4/4R4/9/9/9/9/9/9/9/3K5", BLACK, 1},  // the side to move may be in check
    };
    for (const Case& c : cases)
        EXPECT_EQ(board_position(c.board, c.side).setup_ok, c.ok) << c.board;
}

TEST(Position, HiddenValueIsThePoolAverage) {
    Position pos = board_position(START_BOARD, RED);
    EXPECT_EQ(pos.hidden_value[RED], 328);
    EXPECT_EQ(pos.hidden_value[BLACK], 328);
    EXPECT_EQ(board_position("4k4/9/9/9/9/9/9/9/9/3K5", RED, {}).hidden_value[RED], 0);
    const std::uint8_t rooks_and_pawn[6] = {2, 0, 0, 0, 0, 1};
    EXPECT_EQ(pool_hidden_value(rooks_and_pawn, 3), 633);
}

TEST(Position, BitboardsFollowTheBoard) {
    Position pos = board_position(START_BOARD, RED);
    EXPECT_EQ(pos.occupancy.popcount(), 32);
    EXPECT_EQ(pos.facedown_bb.popcount(), 30);
    EXPECT_EQ(pos.type_bb[ROOK].popcount(), 4);
    EXPECT_EQ(pos.type_bb[PAWN].popcount(), 10);
    EXPECT_EQ(pos.type_bb[KING].popcount(), 2);
    EXPECT_TRUE(pos.type_bb[FACE_DOWN].empty());
    EXPECT_TRUE(pos.type_bb[ROOK].test(0));
    EXPECT_EQ((pos.colour_bb[RED] | pos.colour_bb[BLACK]), pos.occupancy);
}

TEST(Position, KeysFollowBoardSideAndPools) {
    Position pos = board_position(START_BOARD, RED);
    EXPECT_EQ(pos.key, jq_testing::key_from_scratch(pos));
    EXPECT_EQ(pos.pawn_key, jq_testing::pawn_key_from_scratch(pos));
    EXPECT_NE(pos.key, board_position(START_BOARD, BLACK).key);
    // One hidden identity moved from the rook to the knight count: same board, other key.
    const char* board = "4k4/9/9/9/9/9/9/9/9/X3K4";
    Position rook = board_position(board, RED, {{{1, 0, 0, 0, 0, 0}, {}}});
    Position knight = board_position(board, RED, {{{0, 1, 0, 0, 0, 0}, {}}});
    EXPECT_NE(rook.key, knight.key);
    EXPECT_EQ(rook.pawn_key, knight.pawn_key);
}

TEST(Position, CopiesAreIndependent) {
    Position pos = board_position(START_BOARD, RED);
    Position copy = pos;
    pos.key_history.push_back(1);
    pos.board[0] = 0;
    EXPECT_EQ(copy.key_history.size(), 1u);
    EXPECT_EQ(copy.board[0], make_piece(RED, FACE_DOWN));
    Position assigned;
    assigned = copy;
    EXPECT_EQ(assigned.key, copy.key);
    EXPECT_GE(assigned.key_history.capacity(), 1024u);
}

}  // namespace
