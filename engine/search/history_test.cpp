#include "engine/search/history.h"

#include <gtest/gtest.h>

#include "engine/position/position_testing.h"
#include "engine/search/search_testing.h"

namespace jq_testing {
namespace {

using jq::Move;
using jq_testing::ParamOverride;

int square(const char* name) {
    return jq::square_of(name[0] - 'a', name[1] - '0');
}

struct GravityCase {
    int entry, bonus, after;
};

TEST(History, GravityKeepsEntriesWithin16384) {
    const GravityCase cases[] = {
        {16384, 1600, 16384}, {-16384, -1600, -16384}, {0, 1600, 1600},
        {8192, 1600, 8992},   {-8192, 1600, -5792},    {100, -8, 92},
    };
    for (const GravityCase& c : cases) {
        std::int16_t h = std::int16_t(c.entry);
        jq::apply_gravity(h, c.bonus);
        EXPECT_EQ(h, c.after) << c.entry << " " << c.bonus;
    }
    std::int16_t h = 0;
    for (int i = 0; i < 1000; ++i) {
        jq::apply_gravity(h, 1600);
        ASSERT_LE(h, 16384);
    }
}

TEST(History, TheBonusIsCappedAt1600FromDepth15) {
    const int cases[][2] = {{1, 8}, {3, 72}, {14, 1568}, {15, 1600}, {40, 1600}};
    for (const auto& c : cases) EXPECT_EQ(jq::history_bonus(c[0]), c[1]) << c[0];
}

class Histories : public ::testing::Test {
  protected:
    void SetUp() override { t.pos = jq_testing::fen_position(fen); }
    static constexpr const char* fen = "4k4/9/9/9/9/9/9/9/9/R2K5 w - 0 1";
    jq::Searcher searcher{0};
    jq::SearchThread& t = *searcher.state().threads[0];
};

TEST_F(Histories, ANullMoveBlocksOnlyTheContinuationEntryThatWouldUseIt) {
    const Move m = jq::make_move(square("a0"), square("a5"));
    const int rook = jq::piece_index(t.pos.board[square("a0")]);
    // Ply 3: a null move at ply 2, a real move (black king e9-e8) at ply 1.
    t.move_stack[2] = std::int32_t(jq::NULL_MOVE_CODE);
    t.moved_piece_stack[2] = -1;
    t.move_stack[1] = std::int32_t(jq::make_move(square("e9"), square("e8")));
    t.moved_piece_stack[1] = std::int8_t(jq::piece_index(jq::make_piece(jq::BLACK, jq::KING)));
    jq::update_quiet_history(t, jq::RED, m, rook, 3, 1600);
    EXPECT_EQ(t.butterfly_history[jq::RED][square("a0")][square("a5")], 1600);
    const int prev = t.moved_piece_stack[1] * 90 + square("e8");
    EXPECT_EQ(t.continuation_history[prev][rook * 90 + square("a5")], 1600);
    int touched = 0;
    for (const auto& row : t.continuation_history)
        for (const std::int16_t entry : row) touched += entry != 0;
    EXPECT_EQ(touched, 1);
    EXPECT_EQ(jq::quiet_history(t, m, 3), 3200);
}

TEST_F(Histories, ACutoffByTheFirstKillerKeepsBothKillers) {
    const Move first = jq::make_move(square("a0"), square("a5"));
    const Move second = jq::make_move(square("a0"), square("a6"));
    t.killers[2][0] = first;
    t.killers[2][1] = second;
    jq::SearchedMoves searched;
    searched.remember(first, true);
    jq::update_cutoff(t, 2, first, 4, searched, false);
    EXPECT_EQ(t.killers[2][0], first);
    EXPECT_EQ(t.killers[2][1], second);
    const Move other = jq::make_move(square("a0"), square("a7"));
    searched.remember(other, true);
    jq::update_cutoff(t, 2, other, 4, searched, false);
    EXPECT_EQ(t.killers[2][0], other);
    EXPECT_EQ(t.killers[2][1], first);
    // +128 at the first cutoff, then -128 by gravity: 128 - 128 - 128 * 128 / 16384.
    EXPECT_EQ(t.butterfly_history[jq::RED][square("a0")][square("a5")], -1);
}

TEST(History, WithoutSeeOrderADefendedPawnCaptureOrdersBelowQuietMoves) {
    ParamOverride order(jq::SeeOrder, 0);
    jq::Searcher searcher(0);
    jq::SearchThread& t = *searcher.state().threads[0];
    struct Case {
        const char* fen;
        bool above_killers;
    };
    // The rook a0 takes the pawn a5; in the first position the rook a9 defends it.
    const Case cases[] = {{"r3k4/9/9/9/p8/9/9/9/9/R2K5 w - 0 1", false},
                          {"4k4/9/9/9/p8/9/9/9/9/R2K5 w - 0 1", true}};
    for (const Case& c : cases) {
        t.pos = jq_testing::fen_position(c.fen);
        Move moves[jq::MAX_MOVES];
        int scores[jq::MAX_MOVES];
        const int n = t.pos.generate_moves(moves);
        jq::ThreatCache cache(t.pos);
        jq::score_moves(t, moves, scores, n, 1, jq::MOVE_NONE, cache, false);
        const Move capture = jq::make_move(square("a0"), square("a5"));
        int capture_score = 0, lowest_quiet = 1 << 30;
        for (int i = 0; i < n; ++i) {
            if (moves[i] == capture) capture_score = scores[i];
            if (t.pos.board[jq::move_to(moves[i])] == 0)
                lowest_quiet = std::min(lowest_quiet, scores[i]);
        }
        if (c.above_killers) {
            EXPECT_GT(capture_score, jq::ORDER_KILLER_1) << c.fen;
        } else {
            EXPECT_LT(capture_score, lowest_quiet) << c.fen;
        }
    }
}

}  // namespace
}  // namespace jq_testing
