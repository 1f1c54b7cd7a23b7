#include "engine/position/move_token.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/position/perft.h"
#include "engine/position/position_testing.h"

namespace {

using namespace jq;
using jq_testing::fen_position;

const char* HIDDEN_TARGET = "4k4/9/9/x8/9/9/9/9/9/R2K5 w p1r1 0 1";

TEST(MoveToken, RefusalsLeaveThePositionUnchanged) {
    struct Case {
        const char* fen;
        const char* token;
        std::string reason;
    } cases[] = {
        {START_FEN, "b2e", "move token must contain four coordinates and valid identities"},
        {START_FEN, "b2e2CRN", "move token must contain four coordinates and valid identities"},
        {START_FEN, "j0a0", "bad move token"},
        {START_FEN, "a0a0", "bad move token"},
        {START_FEN, "b2e2", "identity suffix does not match the hidden move/capture"},
        {START_FEN, "b2e2CR", "identity suffix does not match the hidden move/capture"},
        {START_FEN, "e0e1R", "identity suffix does not match the hidden move/capture"},
        {START_FEN, "b2e2c", "wrong color for moved-dark identity suffix"},
        {START_FEN, "b2e2K", "invalid moved-dark identity suffix"},
        {START_FEN, "b2e2X", "invalid moved-dark identity suffix"},
        {START_FEN, "e9e8", "no piece of side to move on origin"},
        {START_FEN, "e4e5", "no piece of side to move on origin"},
        {START_FEN, "e0e0", "illegal move in history"},
        {START_FEN, "e0e2", "illegal move in history"},
        {"3k5/9/9/9/9/9/9/9/9/X3K4 w N1 0 1", "a0a1R", "reveal not in pool"},
        {HIDDEN_TARGET, "a0a6P", "wrong color for captured-dark identity suffix"},
        {HIDDEN_TARGET, "a0a6Q", "invalid captured-dark identity suffix"},
        {HIDDEN_TARGET, "a0a6n", "captured identity is absent from the pool"},
    };
    for (const Case& c : cases) {
        Position pos = fen_position(c.fen);
        const std::string before = jq_testing::fen_of(pos);
        const std::uint64_t key = pos.key;
        std::string reason;
        EXPECT_FALSE(apply_move_token(pos, c.token, &reason)) << c.token;
        EXPECT_EQ(reason, c.reason) << c.token;
        EXPECT_EQ(jq_testing::fen_of(pos), before);
        EXPECT_EQ(pos.key, key);
        EXPECT_EQ(pos.key_history.size(), 1u);
    }
}

TEST(MoveToken, HistoryMoveRefusalsWithoutATokenReader) {
    std::string reason;
    Position pos = fen_position(START_FEN);
    const unsigned b2e2 = make_move(19, 22);
    EXPECT_FALSE(pos.apply_history_move(b2e2, 0, 0, &reason));
    EXPECT_EQ(reason, "face-down mover without reveal");
    // A captured identity for a target that is not face down.
    Position open = fen_position("4k4/9/9/r8/9/9/9/9/9/R2K5 w r1 0 1");
    EXPECT_FALSE(open.apply_history_move(make_move(0, 54), 0, ROOK, &reason));
    EXPECT_EQ(reason, "captured identity is absent from the pool");
    // No legal move at all: the red king is mated.
    Position mated = fen_position("3k5/9/9/9/9/9/9/9/r8/r2K5 w - 0 1");
    EXPECT_FALSE(mated.apply_history_move(make_move(3, 4), 0, 0, &reason));
    EXPECT_EQ(reason, "illegal move in history");
    EXPECT_FALSE(mated.apply_history_move(make_move(3, 4), 0, 0, nullptr));
}

TEST(MoveToken, IdentityLetters) {
    struct Case {
        char letter;
        int side;
        int identity;
        const char* reason;
    } cases[] = {
        {'R', RED, ROOK, ""},
        {'n', BLACK, KNIGHT, ""},
        {'B', RED, ELEPHANT, ""},
        {'a', BLACK, ADVISOR, ""},
        {'C', RED, CANNON, ""},
        {'p', BLACK, PAWN, ""},
        {'r', RED, 0, "wrong color for moved-dark identity suffix"},
        {'P', BLACK, 0, "wrong color for moved-dark identity suffix"},
        {'K', RED, 0, "invalid moved-dark identity suffix"},
        {'x', BLACK, 0, "invalid moved-dark identity suffix"},
        {'1', RED, 0, "invalid moved-dark identity suffix"},
    };
    for (const Case& c : cases) {
        int identity = 0;
        std::string reason;
        EXPECT_EQ(parse_identity_letter(&reason, c.letter, c.side, identity, "moved-dark"),
                  c.identity != 0);
        EXPECT_EQ(identity, c.identity);
        EXPECT_EQ(reason, c.reason);
    }
    int identity = 0;
    EXPECT_FALSE(parse_identity_letter(nullptr, 'k', BLACK, identity, "captured-dark"));
}

TEST(MoveToken, RevealTakesTheIdentityFromThePool) {
    Position pos = fen_position(START_FEN);
    std::string reason;
    ASSERT_TRUE(apply_move_token(pos, "b2e2C", &reason)) << reason;
    EXPECT_EQ(pos.board[22], make_piece(RED, CANNON));
    EXPECT_EQ(pos.pool[RED][CANNON - 2], 1);
    EXPECT_EQ(pos.pool_total[RED], 14);
    EXPECT_EQ(pos.facedown_count[RED], 14);
    EXPECT_EQ(pos.side_to_move, BLACK);
    EXPECT_EQ(pos.move_history.back(), static_cast<std::int32_t>(make_move(19, 22)));
    ASSERT_TRUE(apply_move_token(pos, "e9e8", &reason)) << reason;
    ASSERT_TRUE(apply_move_token(pos, "e0e1", &reason)) << reason;
    EXPECT_EQ(pos.key, jq_testing::key_from_scratch(pos));
}

TEST(MoveToken, CapturedFaceDownPieces) {
    std::string reason;
    Position hidden = fen_position(HIDDEN_TARGET);
    ASSERT_TRUE(apply_move_token(hidden, "a0a6", &reason)) << reason;
    EXPECT_EQ(hidden.facedown_count[BLACK], 0);
    EXPECT_EQ(hidden.pool_total[BLACK], 2);
    EXPECT_EQ(hidden.pool[BLACK][PAWN - 2], 1);
    EXPECT_EQ(hidden.key, jq_testing::key_from_scratch(hidden));

    Position known = fen_position(HIDDEN_TARGET);
    ASSERT_TRUE(apply_move_token(known, "a0a6p", &reason)) << reason;
    EXPECT_EQ(known.facedown_count[BLACK], 0);
    EXPECT_EQ(known.pool_total[BLACK], 1);
    EXPECT_EQ(known.pool[BLACK][PAWN - 2], 0);
    EXPECT_EQ(known.hidden_value[BLACK], 900);
    EXPECT_EQ(known.key, jq_testing::key_from_scratch(known));
    EXPECT_EQ(known.key_history.back(), known.key);
    EXPECT_NE(known.key, hidden.key);

    // A face-down mover capturing a face-down piece names both identities.
    Position both = fen_position("4k4/9/9/x8/9/9/9/9/9/X2K5 w R1p1 0 1");
    ASSERT_TRUE(apply_move_token(both, "a0a6Rp", &reason)) << reason;
    EXPECT_EQ(both.pool_total[RED], 0);
    EXPECT_EQ(both.pool_total[BLACK], 0);
    EXPECT_EQ(both.key, jq_testing::key_from_scratch(both));
}

// Tokens along random games: a legal move's coordinates with random suffixes, or random
// characters. Each is either played or refused without a trace.
TEST(MoveToken, RandomTokensArePlayedOrRefusedCleanly) {
    std::mt19937_64 rng(8);
    const std::string letters = "RNBACPrnbacpKXx";
    const std::string anything = "abcdefghij0123456789" + letters;
    Position pos = fen_position(START_FEN);
    int played = 0;
    for (int trial = 0; trial < 20000 && played < 300; ++trial) {
        Move list[MAX_MOVES];
        const int n = pos.legal_moves(list);
        if (n == 0) {
            pos = fen_position(START_FEN);
            continue;
        }
        std::string token;
        if (rng() % 4) {
            token = move_to_uci(list[rng() % n]);
            for (int i = static_cast<int>(rng() % 3); i > 0; --i) {
                token += letters[rng() % letters.size()];
            }
        } else {
            for (int i = static_cast<int>(3 + rng() % 5); i > 0; --i) {
                token += anything[rng() % anything.size()];
            }
        }
        const std::string before = jq_testing::fen_of(pos);
        const std::size_t plies = pos.key_history.size();
        std::string reason;
        if (apply_move_token(pos, token, &reason)) {
            ++played;
            ASSERT_EQ(pos.key_history.size(), plies + 1);
            ASSERT_EQ(pos.key, jq_testing::key_from_scratch(pos)) << token;
        } else {
            ASSERT_FALSE(reason.empty());
            ASSERT_EQ(jq_testing::fen_of(pos), before) << token;
            ASSERT_EQ(pos.key_history.size(), plies);
        }
    }
    EXPECT_EQ(played, 300);
}

}  // namespace
