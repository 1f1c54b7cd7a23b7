#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/position/position.h"
#include "engine/position/position_testing.h"

namespace {

using namespace jq;
using jq_testing::fen_position;

const std::string KINGS = "3k5/9/9/9/9/9/9/9/9/4K4";

std::string refusal(const std::string& fen) {
    Position pos;
    std::string reason = "unset";
    EXPECT_FALSE(pos.set_fen(fen, &reason)) << fen;
    return reason;
}

TEST(Fen, RefusalsInTheirOrder) {
    struct Case {
        std::string fen;
        const char* reason;
    } cases[] = {
        {KINGS + " w 0", "FEN requires five or six fields"},
        {KINGS + " w - - 0 1 extra", "FEN requires five or six fields"},
        {"", "FEN requires five or six fields"},
        {KINGS + " w - -1 1", "invalid move counters in FEN"},
        {KINGS + " w - +1 1", "invalid move counters in FEN"},
        {KINGS + " w - 1.0 1", "invalid move counters in FEN"},
        {KINGS + " w - 2147483648 1", "invalid move counters in FEN"},
        {KINGS + " w - 0 x", "invalid move counters in FEN"},
        {"bad w - 0 x", "invalid move counters in FEN"},  // counters come before the board
        {KINGS + " w - 0 1073741825", "fullmove number is too large"},
        {KINGS + " b - 0 1073741825", "fullmove number is too large"},
        {"bad w - 0 1073741825", "fullmove number is too large"},
        {"3k5/44/9/9/9/9/9/9/9/4K4 w - 0 1", "rank does not have 9 files"},
        {"3k5//9/9/9/9/9/9/9/4K4 w - 0 1", "rank does not have 9 files"},
        {"3k5/55/9/9/9/9/9/9/9/4K4 w - 0 1", "rank contains more than nine files"},
        {"3k5/9k/9/9/9/9/9/9/9/4K4 w - 0 1", "bad board character"},
        {"3k5/09/9/9/9/9/9/9/9/4K4 w - 0 1", "bad board character"},
        {"3k5/4E4/9/9/9/9/9/9/9/4K4 w - 0 1", "bad board character"},
        {"3k5/4H4/9/9/9/9/9/9/9/4K4 w - 0 1", "bad board character"},
        {KINGS + "/4p4 w - 0 1", "bad board character"},
        {"3k5/9/9/9/9/9/9/9/9/4X4 w - 0 1", "face-down piece off its start point"},
        {"X2k5/9/9/9/9/9/9/9/9/4K4 w - 0 1", "face-down piece off its start point"},
        {"3k5/9/9/9/9/9/PPPPPPPP1/9/9/RNBAKABNR w - 0 1", "too many pieces"},
        {KINGS + "/ w - 0 1", "board must have 10 ranks"},
        {"3k5/9/9/9/9/9/9/9/4K4 w - 0 1", "board must have 10 ranks"},
        {KINGS + "/9 w - 0 1", "board must have 10 ranks"},
        {"3k5/9/9/9/9/9/9/9/9/4K3 w - 0 1", "board must have 10 ranks"},
        {"3k5/9/9/9/9/9/9/9/9/3KK4 w - 0 1", "board must contain exactly one king per side"},
        {"9/9/9/9/9/9/9/9/9/4K4 w - 0 1", "board must contain exactly one king per side"},
        {KINGS + " r - 0 1", "bad side to move"},
        {KINGS + " W - 0 1", "bad side to move"},
        {KINGS + " w K 0 1", "bad pool letter"},
        {KINGS + " w X1 0 1", "bad pool letter"},
        {KINGS + " w 2R 0 1", "bad pool letter"},
        {KINGS + " w R99999999999 0 1", "invalid rest-piece count"},
        {KINGS + " w RR 0 1", "duplicate rest-piece identity"},
        {KINGS + " w R3 0 1", "pool count too large"},
        {KINGS + " w P6 0 1", "pool count too large"},
        {"3k5/9/9/9/9/9/9/9/9/X3K4 w - 0 1", "pool smaller than face-down count"},
        {"x2k5/9/9/9/9/9/9/9/9/X3K4 w R1 0 1", "pool smaller than face-down count"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.fen), c.reason) << c.fen;
}

TEST(Fen, StartPosition) {
    Position pos = fen_position(START_FEN);
    EXPECT_EQ(pos.facedown_count[RED], 15);
    EXPECT_EQ(pos.facedown_count[BLACK], 15);
    EXPECT_EQ(pos.pool_total[RED], 15);
    EXPECT_EQ(pos.pool[BLACK][PAWN - 2], 5);
    EXPECT_EQ(pos.side_to_move, RED);
    EXPECT_EQ(pos.plies_since_capture, 0);
    EXPECT_EQ(pos.game_ply, 0);
    EXPECT_EQ(pos.key_history.size(), 1u);
    EXPECT_EQ(pos.check_history.size(), 1u);
    EXPECT_EQ(pos.ply_history.size(), 1u);
    EXPECT_EQ(pos.ply_history[0].run_known, 1);
    EXPECT_TRUE(pos.move_history.empty());
    EXPECT_EQ(pos.key, jq_testing::key_from_scratch(pos));
    EXPECT_EQ(pos.key_history[0], pos.key);
    EXPECT_EQ(pos.hidden_value[RED], 328);
    EXPECT_EQ(pos.setup_ok, 1);
    EXPECT_EQ(pos.origin[0], 1);
    EXPECT_EQ(pos.piece_list[BLACK][0], 81);  // pieces enter their lists in reading order
    EXPECT_EQ(pos.list_index[81], 0);
    EXPECT_EQ(pos.list_index[45], 255);
    EXPECT_EQ(jq_testing::fen_of(pos),
              "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w "
              "R2A2C2P5N2B2r2a2c2p5n2b2 0 1");
}

TEST(Fen, FieldForms) {
    const std::string board = "4k4/9/9/9/9/9/9/9/4A4/3RK4";
    Position five = fen_position(board + " w - 0 1");
    EXPECT_EQ(fen_position(board + " w 0 1").key, five.key);
    for (const char* fourth : {"-", "x", "123"}) {
        EXPECT_EQ(fen_position(board + " w - " + fourth + " 0 1").key, five.key) << fourth;
    }
    EXPECT_EQ(fen_position("\t " + board + "  w\n-  0 1 \n").key, five.key);
    EXPECT_EQ(five.pool_total[RED], 0);
    EXPECT_EQ(five.hidden_value[RED], 0);
}

TEST(Fen, Counters) {
    struct Case {
        const char* side;
        const char* halfmove;
        const char* fullmove;
        int plies, game_ply;
    } cases[] = {
        {"w", "0", "0", 0, 0},
        {"b", "0", "0", 0, 1},
        {"w", "7", "3", 7, 4},
        {"b", "12", "3", 12, 5},
        {"b", "2147483647", "1073741824", 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        Position pos = fen_position(KINGS + " " + c.side + " - " + c.halfmove + " " + c.fullmove);
        EXPECT_EQ(pos.plies_since_capture, c.plies);
        EXPECT_EQ(pos.game_ply, c.game_ply);
    }
}

TEST(Fen, BoardAndPoolForms) {
    EXPECT_EQ(fen_position("3k5/54/9/9/9/9/9/9/9/4K4 w - 0 1").occupancy.popcount(), 2);
    Position hidden = fen_position("x2k5/9/9/9/9/9/9/9/9/4K4 w r1 0 1");
    EXPECT_EQ(hidden.board[81], make_piece(BLACK, FACE_DOWN));
    EXPECT_TRUE(hidden.type_bb[ROOK].test(81));
    Position pools = fen_position(KINGS + " w R0r2C 0 1");
    EXPECT_EQ(pools.pool[RED][0], 0);
    EXPECT_EQ(pools.pool[BLACK][0], 2);
    EXPECT_EQ(pools.pool[RED][CANNON - 2], 1);
    EXPECT_EQ(pools.pool_total[RED], 1);
    Position sixteen = fen_position("3k5/9/9/9/9/9/PPPPPPP2/9/9/RNBAKABNR w - 0 1");
    EXPECT_EQ(sixteen.piece_count[RED], 16);
    // Revealed pieces and the pool together may exceed an army; the side not to move in check
    // is left to finish_setup.
    Position crowded = fen_position("3k5/9/9/9/9/9/9/9/9/RR2K4 w R2 0 1");
    EXPECT_EQ(crowded.pool_total[RED], 2);
    Position check = fen_position("4k4/9/9/9/9/9/9/9/9/4K4 w - 0 1");
    EXPECT_EQ(check.setup_ok, 0);
}

TEST(Fen, EarlyRefusalKeepsThePosition) {
    Position pos = fen_position(START_FEN);
    const std::uint64_t key = pos.key;
    for (const char* bad : {"xxxxkxxxx w", "4k4/9/9/9/9/9/9/9/9/4K4 w - -1 1",
                            "4k4/9/9/9/9/9/9/9/9/4K4 w - 0 1073741825"}) {
        EXPECT_FALSE(pos.set_fen(bad, nullptr));
        pos.finish_setup();
        EXPECT_EQ(pos.key, key);
        Move list[MAX_MOVES];
        EXPECT_EQ(pos.legal_moves(list), 44);
        EXPECT_EQ(pos.setup_ok, 1);
    }
}

TEST(Fen, LateRefusalThenFinishSetupIsSafe) {
    // Refused before a king of each side was read: finish_setup must not look up a king of -1.
    for (const char* bad : {"9/9/9/9/9/9/9/9/9/4K4 w - 0 1", "3k5/9/9/E8/9/9/9/9/9/4K4 w - 0 1",
                            "3k5/9/9/9/9/9/9/9/9/9 w - 0 1"}) {
        Position pos = fen_position(START_FEN);
        std::string reason;
        EXPECT_FALSE(pos.set_fen(bad, &reason));
        pos.finish_setup();
        EXPECT_EQ(pos.setup_ok, 0) << bad;
    }
}

// Mutated and random texts: set_fen never misbehaves, and what it accepts is a sound position.
TEST(Fen, MutatedTextsAreRefusedOrSound) {
    std::mt19937_64 rng(3);
    const std::string alphabet = "kKrRnNbBaAcCpPxXeE0123456789/ -wb\t";
    const std::string seeds[] = {START_FEN, "4k4/9/9/x8/9/9/9/9/9/R2K5 w p1r1 0 1",
                                 "3k5/4a4/9/9/2n6/9/9/4C4/4A4/4K3R w - 0 60"};
    int accepted = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        std::string text = seeds[trial % 3];
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = rng() % text.size();
            const char c = alphabet[rng() % alphabet.size()];
            switch (rng() % 3) {
                case 0:
                    text[at] = c;
                    break;
                case 1:
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                    break;
                default:
                    text.erase(at, 1);
                    break;
            }
        }
        Position pos;
        std::string reason;
        if (!pos.set_fen(text, &reason)) {
            EXPECT_FALSE(reason.empty());
            pos.finish_setup();
            continue;
        }
        ++accepted;
        pos.finish_setup();
        ASSERT_EQ(pos.key, jq_testing::key_from_scratch(pos)) << text;
        ASSERT_GE(pos.pool_total[RED], pos.facedown_count[RED]) << text;
        ASSERT_GE(pos.pool_total[BLACK], pos.facedown_count[BLACK]) << text;
        Move list[MAX_MOVES];
        const int n = pos.legal_moves(list);
        ASSERT_LE(n, MAX_MOVES);
        if (pos.setup_ok && n > 0) {
            ASSERT_GT(pos.perft(2), 0u) << text;
        }
    }
    EXPECT_GT(accepted, 200);
}

}  // namespace
