#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/eval/accumulator.h"
#include "engine/eval/scale.h"
#include "engine/net/net_format.h"
#include "engine/net/net_load.h"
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

// Material nets of the other accepted shapes evaluate as the default net does, the king on its
// mirrored file included: with zero layer weights only the PSQT term counts. A net written with
// its own piece values follows them.
TEST(MaterialNets, EveryAcceptedShapeEvaluatesAsTheDefaultNet) {
    const std::string boards[] = {
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/1NBAKABNR w - 0 1",
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/1NBA1KBNR b - 0 1",
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNX w R 0 1",
    };
    std::string error;
    ASSERT_TRUE(load_net(JQ_DEFAULT_NET, &error)) << error;
    std::vector<int> expected;
    for (const auto& fen : boards) expected.push_back(evaluation(fen));

    struct Case {
        const char* file;
        int width, stack_kind, fast_head_size, pool_feature_base;
    } cases[] = {
        {"material_v1_s3", 256, 0, 16, 6 * 1440},
        {"material_v3_s2", 128, 8, 16, 2 * 1440},
        {"material_v3_l1_32_sq2", 384, 11, 0, 3 * 1440},
        {"material_v3_l2_64", 512, 12, 0, 1440},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(load_net(JQ_TEST_NET_DIR + std::string(c.file) + ".nnue", &error)) << error;
        EXPECT_EQ(qnn_net.width, c.width) << c.file;
        EXPECT_EQ(qnn_net.stack_kind, c.stack_kind) << c.file;
        EXPECT_EQ(qnn_net.fast_head_size, c.fast_head_size) << c.file;
        EXPECT_EQ(qnn_net.pool_feature_base, c.pool_feature_base) << c.file;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(evaluation(boards[i]), expected[i]) << c.file << ": " << boards[i];
    }

    const std::string pawn_down =
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/2P1P1P1P/1C5C1/9/RNBAKABNR w - 0 1";
    ASSERT_TRUE(load_net(JQ_DEFAULT_NET));
    const int pawn = evaluation(pawn_down), rook = evaluation(boards[0]);
    ASSERT_TRUE(load_net(JQ_TEST_NET_DIR "material_pawn_200.nnue"));
    EXPECT_NEAR(evaluation(pawn_down), 2 * pawn, 2);
    EXPECT_EQ(evaluation(boards[0]), rook);
}

}  // namespace
}  // namespace jq
