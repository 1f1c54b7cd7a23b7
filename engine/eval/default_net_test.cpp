#include <gtest/gtest.h>

#include <memory>

#include "engine/eval/accumulator.h"
#include "engine/eval/net_format.h"
#include "engine/eval/net_load.h"
#include "engine/eval/scale.h"
#include "engine/position/position.h"

namespace jq {
namespace {

constexpr char kOpenStart[] = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";

// The default net's scaled evaluation of a FEN for the side to move.
int evaluation(const std::string& fen) {
    Position pos;
    std::string reason;
    EXPECT_TRUE(pos.set_fen(fen, &reason)) << fen << ": " << reason;
    pos.finish_setup();
    auto acc = std::make_unique<Accumulator>();
    accumulator_refresh(pos, *acc);
    return qnn_evaluate_scaled(*acc, pos.side_to_move);
}

class DefaultNet : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(load_net(JQ_DEFAULT_NET, &error)) << error;
    }
};

TEST_F(DefaultNet, IsASmallNetOfTheBaseShape) {
    EXPECT_EQ(qnn_net.width, 128);
    EXPECT_EQ(qnn_net.stack_kind, 0);
    EXPECT_EQ(qnn_net.pool_feature_base, 1440);
}

TEST_F(DefaultNet, EvaluatesByMaterial) {
    const std::string open = kOpenStart;
    EXPECT_EQ(evaluation(START_FEN), 0);
    EXPECT_EQ(evaluation(open + " w - 0 1"), 0);

    // Red without a rook, a cannon or a pawn: about the piece's value, in both side's views.
    struct Case {
        const char* board;
        int low, high;
    } cases[] = {
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/1NBAKABNR", -950, -800},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/7C1/9/RNBAKABNR", -480, -400},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/2P1P1P1P/1C5C1/9/RNBAKABNR", -110, -90},
    };
    for (const auto& c : cases) {
        int red = evaluation(std::string(c.board) + " w - 0 1");
        EXPECT_GE(red, c.low) << c.board;
        EXPECT_LE(red, c.high) << c.board;
        EXPECT_EQ(evaluation(std::string(c.board) + " b - 0 1"), -red) << c.board;
    }
}

TEST_F(DefaultNet, AHiddenPieceIsWorthLessThanARookAndMoreThanAPawn) {
    // Red's king-side rook still hidden against Black's revealed one, then without it.
    int hidden = evaluation("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNX w R 0 1");
    EXPECT_LT(hidden, -100);
    EXPECT_GT(hidden, -900);
}

}  // namespace
}  // namespace jq
