#include "engine/search/evaluate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/eval/classical.h"
#include "engine/eval/forward.h"
#include "engine/eval/forward_oracle.h"
#include "engine/eval/scale.h"

namespace jq {
namespace {

Position from_fen(const std::string& fen) {
    Position pos;
    std::string reason;
    EXPECT_TRUE(pos.set_fen(fen, &reason)) << reason;
    pos.finish_setup();
    return pos;
}

// Red: knight c0 416, cannon h5 with open lines 484, pawn a3 100; Black: knight a9 400, five
// pawns 500. c0 = 1000, c1 = 900.
constexpr const char* kBoard = "n2k5/9/9/p1p1p1p1p/7C1/9/P8/9/9/2N1K4";

TEST(Evaluate, WithoutANetTheClassicalScoreForTheSideToMove) {
    Searcher searcher(0);
    SearchThread& t = *searcher.state().threads[0];
    t.pos = from_fen(std::string(kBoard) + " w - 0 1");
    ASSERT_EQ(classical_eval_side(t.pos, RED), 1000);
    ASSERT_EQ(classical_eval_side(t.pos, BLACK), 900);
    EXPECT_EQ(evaluate(t, 0), 120);
    t.pos = from_fen(std::string(kBoard) + " b - 0 1");
    EXPECT_EQ(evaluate(t, 3), -80);
    EXPECT_EQ(t.eval.acc_state[3], 0) << "the accumulators are not touched";
}

// A thread with a random net loaded, standing at the root of a line of moves.
class NetEvaluate : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(oracle::random_image(oracle::Shape{.version = 1, .width = 256}, 9)
                        .load("evaluate.nnue"));
        t.pos = from_fen(START_FEN);
        t.net_ready = true;
        line.push_back(t.pos);
    }
    void TearDown() override { QnnScale = 1000; }

    // Plays a random legal move as the search does: the delta for the next ply first.
    void play(std::mt19937_64& rng) {
        Move list[MAX_MOVES];
        const int n = t.pos.legal_moves(list);
        ASSERT_GT(n, 0);
        Move m = list[rng() % n];
        const int side = t.pos.side_to_move;
        if (piece_type(t.pos.board[move_from(m)]) == FACE_DOWN) {
            int identity;
            do identity = int(rng() % 6);
            while (t.pos.pool[side][identity] == 0);
            m = with_identity(m, identity + ROOK);
        }
        const int ply = int(line.size());
        PlyDelta& slot = t.eval.ply_deltas[ply];
        slot.refresh_required = 0;
        t.pos.feature_delta(m, slot.delta);
        slot.delta_valid = 0xFF;
        t.eval.acc_state[ply] = 0;
        UndoInfo undo;
        t.pos.do_move(m, undo);
        line.push_back(t.pos);
    }
    Accumulator refreshed(int ply) const {
        Accumulator acc;
        accumulator_refresh(line[ply], acc);
        return acc;
    }
    bool current(int ply) const { return t.eval.acc_state[ply] & 1; }

    Searcher searcher{0};
    SearchThread& t = *searcher.state().threads[0];
    std::vector<Position> line;
};

bool same_sums(const Accumulator& a, const Accumulator& b) {
    return std::equal(a.values[0], a.values[0] + 256, b.values[0]) &&
           std::equal(a.values[1], a.values[1] + 256, b.values[1]) &&
           std::equal(a.psqt[0], a.psqt[0] + 16, b.psqt[0]) &&
           std::equal(a.psqt[1], a.psqt[1] + 16, b.psqt[1]) && a.material == b.material &&
           a.piece_count == b.piece_count && a.face_down_count == b.face_down_count;
}

TEST_F(NetEvaluate, TheForwardPassTimesQnnScaleRoundedAwayFromZero) {
    const int raw = qnn_forward(refreshed(0), t.pos.side_to_move);
    ASSERT_NE(raw, 0);
    for (int scale : {1000, 1500, 500, 0, -1000, 3000000}) {
        QnnScale = scale;
        t.eval.acc_state[0] = 0;
        const double scaled = std::round(double(raw) * scale / 1000.0);
        EXPECT_EQ(evaluate(t, 0), int(std::clamp(scaled, -19999.0, 19999.0))) << scale;
        EXPECT_TRUE(current(0));
    }
}

TEST_F(NetEvaluate, BringsUpTheLineLazilyAndOnlyOnce) {
    std::mt19937_64 rng(5);
    evaluate(t, 0);
    play(rng);
    play(rng);
    const int at2 = evaluate(t, 2);
    EXPECT_TRUE(current(1));
    EXPECT_EQ(at2, qnn_evaluate_scaled(refreshed(2), t.pos.side_to_move));
    for (int i = 0; i < 3; ++i) play(rng);
    for (int ply = 3; ply <= 5; ++ply) EXPECT_FALSE(current(ply));
    const int at5 = evaluate(t, 5);
    for (int ply = 3; ply <= 5; ++ply) {
        EXPECT_TRUE(current(ply)) << ply;
        EXPECT_TRUE(same_sums(t.eval.accumulators[ply], refreshed(ply))) << ply;
    }
    EXPECT_EQ(at5, qnn_evaluate_scaled(refreshed(5), t.pos.side_to_move));
    EXPECT_EQ(evaluate(t, 5), at5);

    // Back at ply 4 the accumulator is current: a mark in it survives, so nothing was redone.
    t.pos = line[4];
    t.eval.accumulators[4].material = 4321;
    evaluate(t, 4);
    EXPECT_EQ(t.eval.accumulators[4].material, 4321);
}

TEST_F(NetEvaluate, ARootNotCurrentIsRefreshed) {
    t.eval.accumulators[0].material = 999;
    evaluate(t, 0);
    EXPECT_TRUE(current(0));
    EXPECT_TRUE(same_sums(t.eval.accumulators[0], refreshed(0)));
}

TEST_F(NetEvaluate, NotReadyMeansClassicalEvenWithANet) {
    t.net_ready = false;
    EXPECT_EQ(evaluate(t, 0), classical_score(t.pos));
    EXPECT_FALSE(current(0));
}

}  // namespace
}  // namespace jq
