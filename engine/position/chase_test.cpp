#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "engine/position/chase.h"
#include "engine/position/chase_reference.h"
#include "engine/position/position.h"
#include "engine/position/position_testing.h"

namespace {

using namespace jq;

int square(const std::string& text) {
    return square_of(text[0] - 'a', text[1] - '0');
}

// Squares written as "a9 c7".
Bitboard squares(const std::string& list) {
    Bitboard set{};
    std::istringstream in(list);
    std::string text;
    while (in >> text) set.set(square(text));
    return set;
}

ChaseBoard chase_board(const std::string& board_field) {
    return make_chase_board(jq_testing::board_position(board_field).board);
}

struct TargetCase {
    const char* name;
    const char* board;
    int side;
    const char* removed_king;  // a king taken off the board first, or ""
    const char* targets;
};

const TargetCase TARGET_CASES[] = {
    {"rook on an unprotected knight", "4k4/9/9/6n2/9/9/9/6R2/9/3K5", RED, "", "g6"},
    {"rook on a protected knight", "4k4/6r2/9/6n2/9/9/9/6R2/9/3K5", RED, "", ""},
    {"knight on a protected rook", "r3k4/9/9/r8/9/1N7/9/9/9/3K5", RED, "", "a6"},
    {"cannon on a protected rook", "r3k4/9/9/r8/9/P8/9/C8/9/3K5", RED, "", "a6"},
    {"elephant on a protected cannon", "2r1k4/9/2c6/9/4B4/9/9/9/9/3K5", RED, "", "c7"},
    {"rook on a rook that takes back", "4k4/9/9/6r2/9/9/9/6R2/9/3K5", RED, "", ""},
    {"rook on a pinned rook", "R1r1k4/9/9/9/9/9/9/2R6/9/3K5", RED, "", "c9"},
    {"king cannot take back into an attack", "4k4/R3n4/9/9/9/9/9/4R4/9/3K5", RED, "", "e8"},
    {"protector pinned", "R1r1k4/9/2n6/9/9/9/9/2R6/9/3K5", RED, "", "c7"},
    {"capture exposes the own king", "3k5/4r4/9/9/9/9/1n2R4/9/9/4K4", RED, "", ""},
    {"pawn at home", "4k4/9/9/2p6/9/9/9/9/2R6/3K5", RED, "", ""},
    {"pawn across the river", "4k4/9/9/9/9/2p6/9/9/2R6/3K5", RED, "", "c4"},
    {"red pawn at home", "3k5/9/9/9/9/9/r3P4/9/9/4K4", BLACK, "", ""},
    {"a pawn does not chase", "4k4/9/9/4n4/4P4/9/9/9/9/3K5", RED, "", ""},
    {"a king does not chase", "4k4/9/9/9/9/9/9/4c4/4K4/9", RED, "", ""},
    {"a king is not chased", "4k4/9/9/9/9/9/9/9/4R4/3K5", RED, "", ""},
    {"face-down rook point chased as a rook", "x3k4/9/1Nb6/9/9/9/9/9/9/3K5", RED, "", "a9"},
    {"revealed protected knight", "n3k4/9/1Nb6/9/9/9/9/9/9/3K5", RED, "", ""},
    {"face-down rook point chases", "4k4/9/9/9/n8/9/9/9/9/X2K5", RED, "", "a5"},
    {"face-down rook point blocked", "4k4/9/9/9/n8/9/9/9/A8/X2K5", RED, "", ""},
    {"pinned rook chases its pinner", "5k3/9/9/9/9/9/9/3n5/3R5/4K4", RED, "", "d2"},
    {"chaser without a king", "4k4/9/9/6n2/9/9/9/6R2/9/3K5", RED, "d0", ""},
    {"target side without a king", "4k4/6r2/9/6n2/9/9/9/6R2/9/3K5", RED, "e9", "g6"},
};

TEST(ChaseTargets, FollowTheChaseRules) {
    for (const TargetCase& c : TARGET_CASES) {
        ChaseBoard board = chase_board(c.board);
        if (*c.removed_king) board.squares[square(c.removed_king)] = 0;
        EXPECT_EQ(chase_targets(board.squares, c.side), squares(c.targets)) << c.name;
    }
}

TEST(ChaseBoard, FaceDownPiecesStandAsTheirStartIdentity) {
    const ChaseBoard board = make_chase_board(jq_testing::fen_position(START_FEN).board);
    EXPECT_EQ(board.squares[square("a0")], make_piece(RED, ROOK));
    EXPECT_EQ(board.squares[square("b2")], make_piece(RED, CANNON));
    EXPECT_EQ(board.squares[square("e0")], make_piece(RED, KING));
    EXPECT_EQ(board.squares[square("g6")], make_piece(BLACK, PAWN));
    EXPECT_EQ(board.squares[square("d9")], make_piece(BLACK, ADVISOR));
    for (int i = 90; i < 96; ++i) EXPECT_EQ(board.squares[i], 0);
}

struct PinCase {
    const char* name;
    const char* board;
    const char* pinned;
    const char* pinners;
};

const PinCase PIN_CASES[] = {
    {"knight leg", "5k3/9/9/9/9/9/9/3n5/3R5/4K4", "d1", "d2"},
    {"elephant eye", "5k3/9/9/9/9/9/9/2b6/3A5/4K4", "d1", "c2"},
    {"both cannon screens", "5k3/4c4/9/9/4n4/9/9/4R4/9/4K4", "e2 e5", "e8"},
    {"rooks in a battery", "5k3/4r4/9/4r4/9/9/4N4/9/9/4K4", "e3", "e6 e8"},
    {"facing kings", "4k4/9/9/9/9/4C4/9/9/9/4K4", "e4", "e9"},
    {"two blockers pin nothing", "5k3/4r4/9/9/4n4/9/4N4/9/9/4K4", "", ""},
};

TEST(PinAnalysis, FindsTheBlockersOfTheKing) {
    for (const PinCase& c : PIN_CASES) {
        const ChaseBoard board = chase_board(c.board);
        Bitboard pinned, pinners;
        pin_analysis(board.squares, RED, list_chase_pieces(board.squares), pinned, pinners);
        EXPECT_EQ(pinned, squares(c.pinned)) << c.name;
        EXPECT_EQ(pinners, squares(c.pinners)) << c.name;
    }
}

Bitboard bitboard_of(const jq_reference::Squares& flags) {
    Bitboard set{};
    for (int sq = 0; sq < 90; ++sq) {
        if (flags[sq]) set.set(sq);
    }
    return set;
}

// Random boards, face-down pieces standing as their start identities and revealed pieces
// anywhere, judged by the engine and by the plain reference model of the same rules.
TEST(ChaseTargets, AgreeWithTheReferenceOnRandomBoards) {
    std::mt19937_64 rng(17);
    int chased = 0, pinned = 0;
    for (int i = 0; i < 4000; ++i) {
        const ChaseBoard board = make_chase_board(jq_testing::random_position(rng).board);
        jq_reference::ChaseBoard plain;
        std::copy(board.squares, board.squares + 90, plain.begin());
        const ChasePieces pieces = list_chase_pieces(board.squares);
        for (int side : {RED, BLACK}) {
            const jq_reference::Pins expected = jq_reference::pins(plain, side);
            Bitboard pinned_set, pinners;
            pin_analysis(board.squares, side, pieces, pinned_set, pinners);
            ASSERT_EQ(pinned_set, bitboard_of(expected.pinned))
                << jq_testing::board_text(board.squares);
            ASSERT_EQ(pinners, bitboard_of(expected.pinners))
                << jq_testing::board_text(board.squares);
            const Bitboard targets = chase_targets(board.squares, side);
            ASSERT_EQ(targets, bitboard_of(jq_reference::chase_targets(plain, side)))
                << jq_testing::board_text(board.squares) << " side " << side;
            chased += targets.popcount();
            pinned += pinned_set.popcount();
        }
    }
    // The boards must reach the rules' branches, not only empty answers.
    EXPECT_GT(chased, 1000);
    EXPECT_GT(pinned, 500);
}

// Slots worked out by hand from the hash for an empty board and the start position.
TEST(ChaseTargetsCached, SlotsFollowTheBoardHash) {
    const ChaseBoard empty{};
    EXPECT_EQ(chase_cache_slot(empty, RED), 430u);
    EXPECT_EQ(chase_cache_slot(empty, BLACK), 431u);
    const ChaseBoard start = make_chase_board(jq_testing::fen_position(START_FEN).board);
    EXPECT_EQ(chase_cache_slot(start, RED), 14u);
    EXPECT_EQ(chase_cache_slot(start, BLACK), 15u);
}

// Far more boards than slots, so that slots are replaced and the same slots asked about
// different boards; every answer must be the uncached one.
TEST(ChaseTargetsCached, AnswersAsTheUncachedAnalysis) {
    std::mt19937_64 rng(41);
    std::vector<ChaseBoard> boards;
    for (int i = 0; i < 3000; ++i) {
        boards.push_back(make_chase_board(jq_testing::random_position(rng).board));
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const ChaseBoard& board : boards) {
            for (int side : {RED, BLACK}) {
                ASSERT_EQ(chase_targets_cached(board, side), chase_targets(board.squares, side));
            }
        }
    }
}

}  // namespace
