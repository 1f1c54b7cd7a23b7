#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/position/position.h"
#include "engine/position/position_testing.h"
#include "engine/position/reference_rules.h"
#include "engine/position/tables.h"

namespace {

using namespace jq;
using jq_testing::board_position;

int sq(const char* name) {
    return square_of(name[0] - 'a', name[1] - '0');
}

std::string text(Move m) {
    std::string s;
    for (int square : {move_from(m), move_to(m)}) {
        s += static_cast<char>('a' + file_of(square));
        s += static_cast<char>('0' + rank_of(square));
    }
    return s;
}

std::vector<std::string> moves_from(const Position& pos, const char* from, bool legal = false) {
    Move list[MAX_MOVES];
    int n = legal ? pos.legal_moves(list) : pos.generate_moves(list);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        if (move_from(list[i]) == sq(from)) out.push_back(text(list[i]));
    }
    return out;
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size(); i += 5) out.push_back(s.substr(i, 4));
    return out;
}

TEST(MoveGeneration, CrowdedPositionOverflowsSmallBuffers) {
    Position pos =
        board_position("3CkC3/R7C/2C4R1/6R2/1C7/4C4/8C/R6R1/3C5/2R1KR3", RED, jq_testing::Pools{});
    Move list[MAX_MOVES];
    EXPECT_EQ(pos.generate_moves(list), 199);
    EXPECT_EQ(pos.legal_moves(list), 191);
}

TEST(MoveGeneration, OrderPerPieceType) {
    struct Case {
        const char* board;
        int side;
        const char* from;
        const char* moves;
    } cases[] = {
        // Rook: each direction nearest first, then its capture.
        {"4k4/9/9/9/9/9/9/9/R8/4K4", RED, "a1",
         "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1a9 a1a0 a1b1 a1c1 a1d1 a1e1 a1f1 a1g1 a1h1 a1i1"},
        {"r3k4/9/9/9/9/9/9/9/R8/4K4", RED, "a1",
         "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1a9 a1a0 a1b1 a1c1 a1d1 a1e1 a1f1 a1g1 a1h1 a1i1"},
        // Cannon: quiet squares, then the piece behind the screen.
        {"4k4/9/4r4/9/4P4/9/9/9/4C4/3K5", RED, "e1",
         "e1e2 e1e3 e1e4 e1e7 e1e0 e1f1 e1g1 e1h1 e1i1 e1d1 e1c1 e1b1 e1a1"},
        // Face-down elephant stays home and needs an open eye; revealed it crosses the river.
        {"4k4/9/9/9/9/9/9/9/3P5/2X1K4", RED, "c0", "c0a2"},
        {"4k4/9/9/9/9/9/9/9/9/2X1K4", RED, "c0", "c0e2 c0a2"},
        {"4k4/9/9/9/9/4B4/9/9/9/4K4", RED, "e4", "e4g6 e4g2 e4c6 e4c2"},
        // Face-down advisor stays in the palace; revealed it goes anywhere.
        {"4k4/9/9/9/9/9/9/9/9/3XK4", RED, "d0", "d0e1"},
        {"4k4/9/9/9/9/3A5/9/9/9/4K4", RED, "d4", "d4e5 d4e3 d4c5 d4c3"},
        // Knight: targets in table order, blocked legs skipped.
        {"4k4/9/9/9/9/9/9/9/1P7/1X2K4", RED, "b0", "b0d1"},
        {"4k4/9/9/9/9/9/9/9/9/1X2K4", RED, "b0", "b0c2 b0d1 b0a2"},
        // Pawn: forward, lower file, higher file; red and black.
        {"4k4/9/9/4P4/9/9/9/9/9/4K4", RED, "e6", "e6e7 e6d6 e6f6"},
        {"4k4/9/9/9/9/9/4p4/9/9/4K4", BLACK, "e3", "e3e2 e3d3 e3f3"},
        {"4k4/9/9/P8/9/9/9/9/9/4K4", RED, "a6", "a6a7 a6b6"},
        // King: palace steps, never capturing the king.
        {"9/9/9/9/9/9/9/9/4k4/4K4", RED, "e0", "e0f0 e0d0"},
    };
    for (const Case& c : cases) {
        Position pos = board_position(c.board, c.side);
        std::string got;
        for (const std::string& m : moves_from(pos, c.from)) got += (got.empty() ? "" : " ") + m;
        EXPECT_EQ(got, c.moves) << c.board;
    }
}

TEST(MoveGeneration, NeverCapturesAKing) {
    // Black's king stands en prise to three pieces after an illegal set-up.
    Position pos = board_position("3Rk1N2/9/4C4/9/4P4/9/9/9/9/3K5", RED);
    Move list[MAX_MOVES];
    int n = pos.generate_moves(list);
    for (int i = 0; i < n; ++i) EXPECT_NE(move_to(list[i]), sq("e9")) << text(list[i]);
    EXPECT_EQ(pos.generate_captures(list), 0);
}

TEST(Legality, KingsMayNotFaceEachOther) {
    Position pos = board_position("4k4/9/9/9/9/4R4/9/9/9/4K4", RED);
    EXPECT_EQ(moves_from(pos, "e4", true), split("e4e5 e4e6 e4e7 e4e8 e4e3 e4e2 e4e1"));
    Position king_step = board_position("3k5/9/9/9/9/9/9/9/9/4K4", RED);
    EXPECT_EQ(moves_from(king_step, "e0", true), split("e0e1 e0f0"));
}

TEST(Legality, ScreeningAnEnemyCannonIsIllegal) {
    Position pos = board_position("4k4/9/4c4/9/9/9/9/9/R8/4K4", RED);
    auto pseudo = moves_from(pos, "a1"), legal = moves_from(pos, "a1", true);
    EXPECT_EQ(std::count(pseudo.begin(), pseudo.end(), "a1e1"), 1);
    EXPECT_EQ(std::count(legal.begin(), legal.end(), "a1e1"), 0);
    EXPECT_EQ(legal.size(), pseudo.size() - 1);
}

// Own pieces that stand on a line from their king in front of an enemy rook, king or cannon
// move only along that line, and not onto a square where the line would open.
TEST(Legality, PinnedPiecesKeepTheirLine) {
    struct Case {
        const char* board;
        const char* from;
        const char* moves;
    } cases[] = {
        // Rook in front of a rook: along the file up to and including the capture.
        {"4k4/9/9/9/4r4/9/9/4R4/9/4K4", "e2", "e2e3 e2e4 e2e5 e2e1"},
        // Rook in front of a knight and a cannon: taking the knight makes it the screen.
        {"3k5/9/4c4/9/4n4/9/9/4R4/9/4K4", "e2", "e2e3 e2e4 e2e1"},
        // First and second piece in front of a cannon: neither may leave the file.
        {"3k5/9/9/4c4/9/9/4P4/9/4N4/4K4", "e1", ""},
        {"3k5/9/9/4c4/9/9/4P4/9/4N4/4K4", "e3", "e3e4"},
        // Along a rank: the rook between the king and a knight that screens a cannon.
        {"3k5/9/9/9/9/9/9/9/9/c1N1RK3", "e0", "e0d0"},
        {"3k5/9/9/9/9/9/9/9/9/c1N1RK3", "c0", ""},
    };
    for (const Case& c : cases) {
        Position pos = board_position(c.board, RED);
        ASSERT_FALSE(pos.check_history.back()) << c.board;
        std::string got;
        for (const std::string& m : moves_from(pos, c.from, true)) {
            got += (got.empty() ? "" : " ") + m;
        }
        EXPECT_EQ(got, c.moves) << c.board;
        const int reference =
            static_cast<int>(jq_reference::legal_moves(jq_testing::reference_board(pos)).size());
        Move list[MAX_MOVES];
        EXPECT_EQ(pos.legal_moves(list), reference) << c.board;
        EXPECT_EQ(pos.count_legal_moves(), reference) << c.board;
    }
}

TEST(Attacks, ConfinedAndFreeAdvisorsAndElephants) {
    // Face-down advisor on d0 and elephant on g0, a revealed advisor on d4, the king off the
    // e-file.
    Position pos = board_position("4k4/9/9/9/9/3A5/9/9/9/3X1KX2", RED);
    auto attacked = [&](const char* name) {
        return pos.is_attacked(RED, sq(name), pos.occupancy, pos.colour_bb[RED], -1, 0);
    };
    EXPECT_TRUE(attacked("e1"));
    EXPECT_FALSE(attacked("c1"));
    EXPECT_TRUE(attacked("e5"));
    EXPECT_TRUE(attacked("i2"));
}

TEST(Attacks, KingsAttackAlongTheirFileOnly) {
    Position pos = board_position("9/9/9/9/9/9/9/3k5/9/4K4", BLACK);
    EXPECT_FALSE(pos.is_attacked(RED, sq("d0"), pos.occupancy, pos.colour_bb[RED], -1, 0));
    EXPECT_TRUE(pos.is_attacked(RED, sq("e8"), pos.occupancy, pos.colour_bb[RED], -1, 0));
    EXPECT_TRUE(pos.is_attacked(RED, sq("e9"), pos.occupancy, pos.colour_bb[RED], -1, 0));
    EXPECT_TRUE(pos.attacked_by_opponent(BLACK, sq("e5")));
    EXPECT_FALSE(pos.attacked_by_opponent(BLACK, sq("d7")));
}

TEST(Attacks, RemovedAndPlacedPieces) {
    Position pos = board_position("4k4/9/9/9/9/9/9/9/9/R2K5", RED);
    Bitboard occ = pos.occupancy, own = pos.colour_bb[RED];
    int e9 = sq("e9"), a9 = sq("a9");
    EXPECT_FALSE(pos.is_attacked(RED, e9, occ, own, -1, 0));
    // The rook seen as moved from a0 to a9 attacks along rank 9.
    occ.reset(sq("a0"));
    occ.set(a9);
    own.reset(sq("a0"));
    own.set(a9);
    EXPECT_TRUE(pos.is_attacked(RED, e9, occ, own, a9, ROOK));
    EXPECT_TRUE(pos.line_attacked(e9, 3, occ, own, a9, ROOK));
    EXPECT_FALSE(pos.line_attacked(e9, 3, occ, own, a9, CANNON));
    EXPECT_FALSE(pos.is_attacked(RED, sq("a4"), pos.occupancy, pos.colour_bb[RED], sq("a0"), 0));
}

TEST(BoardAttacks, PlainBoardTests) {
    Position pos = board_position("4k4/9/9/9/4P4/9/9/9/4C4/1N2K4", RED);
    const std::uint8_t* b = pos.board;
    EXPECT_TRUE(board_piece_attacks(b, make_piece(RED, CANNON), sq("e1"), sq("e9")));
    EXPECT_FALSE(board_piece_attacks(b, make_piece(RED, CANNON), sq("e1"), sq("e5")));
    EXPECT_TRUE(board_piece_attacks(b, make_piece(RED, CANNON), sq("e1"), sq("e3")));
    EXPECT_TRUE(board_piece_attacks(b, make_piece(RED, ROOK), sq("e1"), sq("e5")));
    EXPECT_TRUE(board_piece_attacks(b, make_piece(RED, KNIGHT), sq("b0"), sq("c2")));
    EXPECT_FALSE(board_piece_attacks(b, make_piece(RED, FACE_DOWN), sq("b0"), sq("c2")));
    EXPECT_TRUE(board_piece_attacks(b, make_piece(RED, PAWN), sq("e5"), sq("d5")));
    EXPECT_FALSE(board_piece_attacks(b, make_piece(BLACK, PAWN), sq("e5"), sq("d5")));
    EXPECT_TRUE(board_piece_attacks(b, make_piece(RED, KING), sq("e0"), sq("e1")));
    EXPECT_FALSE(board_piece_attacks(b, make_piece(RED, KING), sq("e2"), sq("e3")));
    EXPECT_EQ(pieces_between(b, sq("e0"), sq("e9")), 2);
    EXPECT_EQ(pieces_between(b, sq("e9"), sq("e0")), 2);
    EXPECT_EQ(pieces_between(b, sq("a0"), sq("a0")), -1);
    EXPECT_EQ(pieces_between(b, sq("a0"), sq("b1")), -1);
}

TEST(GivesCheck, FaceDownMoversNeverCheck) {
    // The face-down piece on e3 would give check as a rook or a cannon screen on e-file.
    Position pos = board_position("4k4/9/9/9/9/9/X1X1X1X1X/9/9/4K4", RED);
    Move list[MAX_MOVES];
    int n = pos.legal_moves(list);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        if (piece_type(pos.board[move_from(list[i])]) == FACE_DOWN) {
            EXPECT_FALSE(pos.gives_check(list[i])) << text(list[i]);
        }
    }
}

// The engine's generators and tests against the reference rules on random positions.
TEST(MoveGeneration, AgreesWithTheReferenceRules) {
    std::mt19937_64 rng(2024);
    int checks_seen = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Position pos = jq_testing::random_position(rng);
        jq_reference::Board ref = jq_testing::reference_board(pos);
        Move list[MAX_MOVES];
        int n = pos.generate_moves(list);
        std::vector<std::pair<int, int>> engine_moves, reference_moves;
        for (int i = 0; i < n; ++i) engine_moves.emplace_back(move_from(list[i]), move_to(list[i]));
        for (auto m : jq_reference::pseudo_moves(ref)) reference_moves.emplace_back(m.from, m.to);
        std::sort(engine_moves.begin(), engine_moves.end());
        ASSERT_EQ(engine_moves, reference_moves) << trial;
        ASSERT_EQ(pos.check_history.back() != 0, jq_reference::in_check(ref, pos.side_to_move));

        std::vector<Move> captures;
        for (int i = 0; i < n; ++i) {
            if (pos.board[move_to(list[i])]) captures.push_back(list[i]);
        }
        Move capture_list[MAX_MOVES];
        int c = pos.generate_captures(capture_list);
        ASSERT_EQ(std::vector<Move>(capture_list, capture_list + c), captures) << trial;

        Move legal[MAX_MOVES];
        int legal_count = pos.legal_moves(legal);
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            Move m = list[i];
            jq_reference::Board after = jq_reference::play(ref, {move_from(m), move_to(m)}, 2);
            bool legal_by_reference = !jq_reference::in_check(after, pos.side_to_move);
            ASSERT_EQ(pos.is_legal(m), legal_by_reference) << trial << " " << text(m);
            if (!legal_by_reference) continue;
            ASSERT_EQ(legal[kept++], m);
            bool facedown = piece_type(pos.board[move_from(m)]) == FACE_DOWN;
            bool checks = !facedown && jq_reference::in_check(after, pos.side_to_move ^ 1);
            checks_seen += checks;
            ASSERT_EQ(pos.gives_check(m), checks) << trial << " " << text(m);
        }
        ASSERT_EQ(kept, legal_count);
        ASSERT_EQ(pos.count_legal_moves(), legal_count) << trial;
    }
    EXPECT_GT(checks_seen, 100);
}

}  // namespace
