#include "engine/eval/forward.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "engine/eval/forward_oracle.h"
#include "engine/eval/kernels.h"
#include "engine/eval/scale.h"
#include "engine/position/position_testing.h"

namespace jq {
namespace {

using oracle::Image;
using oracle::Shape;

// Every stack kind: version 1, then version 3 kinds 8 to 15 (sq2, L1 32, L2 64 as bits).
std::vector<Shape> every_stack_kind() {
    std::vector<Shape> shapes = {Shape{.version = 1, .width = 256, .scheme = 1}};
    for (std::uint32_t kind = 8; kind < 16; ++kind)
        shapes.push_back(Shape{.version = 3,
                               .width = kind == 13 ? 512u : 128u + 128 * (kind % 3),
                               .scheme = kind % 4,
                               .l1 = kind & 2 ? 32u : 16u,
                               .l2 = kind & 4 ? 64u : 32u,
                               .flags = kind & 1});
    return shapes;
}

// An accumulator with values around the clipping range and plenty of zero products.
Accumulator random_accumulator(std::mt19937& rng, int width) {
    Accumulator acc{};
    auto in = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
    const int zero_share = in(0, 95);
    for (auto& perspective : acc.values)
        for (int j = 0; j < width; ++j)
            perspective[j] = std::int16_t(in(0, 99) < zero_share ? in(-40, 0) : in(-60, 220));
    for (auto& perspective : acc.psqt)
        for (auto& v : perspective) v = in(-400000, 400000);
    acc.material = std::int16_t(in(0, 12000));
    acc.plies_since_capture = std::int16_t(in(0, 200));
    acc.piece_count = std::int8_t(in(0, 40));
    acc.face_down_count = std::int8_t(in(0, 3) ? in(0, 30) : 0);
    return acc;
}

class FastHeadSetting : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (GetParam())
            unsetenv("DVX_NO_FASTHEAD");
        else
            setenv("DVX_NO_FASTHEAD", "1", 1);
    }
    void TearDown() override { unsetenv("DVX_NO_FASTHEAD"); }
};

TEST_P(FastHeadSetting, EveryStackKindMatchesTheOracle) {
    std::mt19937 rng(5);
    for (const Shape& shape : every_stack_kind()) {
        const Image im = oracle::random_image(shape, shape.width * 16 + shape.flags + shape.l1);
        ASSERT_TRUE(im.load("forward.nnue"));
        const bool fast = qnn_net.fast_head_size != 0;
        EXPECT_EQ(fast, GetParam() && (shape.version == 1 || (shape.l2 == 32 && !shape.flags)));
        for (int trial = 0; trial < 300; ++trial) {
            const Accumulator acc = random_accumulator(rng, int(shape.width));
            const int side = trial & 1;
            std::int32_t psqt, positional;
            const int got = qnn_forward(acc, side, &psqt, &positional);
            const oracle::Forward want = oracle::forward(im, acc, side);
            ASSERT_EQ(got, want.value)
                << simd::Vec::kName << " version " << shape.version << " L1 " << shape.l1 << " L2 "
                << shape.l2 << " sq2 " << shape.flags << " fast " << fast << " trial " << trial;
            ASSERT_EQ(psqt, want.psqt);
            ASSERT_EQ(positional, want.positional);
            EXPECT_EQ(qnn_forward(acc, side), got);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forward, FastHeadSetting, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FastHeads" : "NoFastHeads"; });

// A zero net whose stacks differ only in their output bias reveals the stack that was chosen.
TEST(ForwardPass, OutputBucketFromPieceCountsAndFaceDownPieces) {
    Image im(Shape{.version = 1, .width = 128});
    for (int s = 0; s < 16; ++s) im.put<std::int32_t>(im.out_bias_at(s), 1000 * s);
    ASSERT_TRUE(im.load("buckets.nnue"));
    struct Case {
        int pieces, face_down, stack;
    };
    const Case cases[] = {{32, 0, 7}, {33, 0, 7}, {4, 0, 0}, {5, 0, 1},   {0, 0, 0},
                          {29, 0, 7}, {28, 0, 6}, {5, 1, 9}, {32, 20, 15}};
    for (const Case& c : cases) {
        Accumulator acc{};
        acc.piece_count = std::int8_t(c.pieces);
        acc.face_down_count = std::int8_t(c.face_down);
        std::int32_t positional;
        qnn_forward(acc, RED, nullptr, &positional);
        EXPECT_EQ(positional, 1000 * c.stack) << c.pieces << " " << c.face_down;
    }
}

TEST(ForwardPass, PsqtAndSkipTerms) {
    Image im(Shape{.version = 3, .width = 128, .l1 = 32});
    im.put<std::int32_t>(im.l1_bias_at(0, 31), 127);
    im.put<std::int32_t>(im.l1_bias_at(1, 31), -127);
    ASSERT_TRUE(im.load("terms.nnue"));
    Accumulator acc{};
    acc.psqt[RED][0] = 10, acc.psqt[BLACK][0] = 13;
    std::int32_t psqt, positional;
    qnn_forward(acc, RED, &psqt, &positional);
    EXPECT_EQ(psqt, -1);
    EXPECT_EQ(positional, 150);
    qnn_forward(acc, BLACK, &psqt, &positional);
    EXPECT_EQ(psqt, 1);
    acc.piece_count = 5;  // stack 1
    qnn_forward(acc, RED, &psqt, &positional);
    EXPECT_EQ(positional, -150);
}

// With material 0 and a positional term of 16384 the value is 935 x (218 - min(plies, 120)) / 176.
TEST(ForwardPass, PliesSinceCaptureDampTheValue) {
    Image im(Shape{.version = 1, .width = 128});
    im.put<std::int32_t>(im.out_bias_at(0), 16384);
    ASSERT_TRUE(im.load("plies.nnue"));
    const std::pair<int, int> cases[] = {
        {0, 1158}, {119, 525}, {120, 520}, {32767, 520}, {-10, 1211}};
    for (auto [plies, want] : cases) {
        Accumulator acc{};
        acc.plies_since_capture = std::int16_t(plies);
        EXPECT_EQ(qnn_forward(acc, RED), want) << plies;
    }
}

TEST(ForwardPass, SquaredOutputTermWithZeroWeightsChangesNothing) {
    const Shape plain{.version = 3, .width = 128, .scheme = 2};
    Shape squared = plain;
    squared.flags = 1;
    Image with_sq2 = oracle::random_image(squared, 77);
    for (int s = 0; s < 16; ++s)
        for (int i = 32; i < 64; ++i) with_sq2.put<std::int8_t>(with_sq2.out_weight_at(s, i), 0);
    const Image without = oracle::random_image(plain, 77);
    std::mt19937 rng(3);
    std::vector<Accumulator> accs;
    std::vector<int> values;
    for (int i = 0; i < 100; ++i) accs.push_back(random_accumulator(rng, 128));
    ASSERT_TRUE(without.load("plain.nnue"));
    for (const Accumulator& acc : accs) values.push_back(qnn_forward(acc, RED));
    ASSERT_TRUE(with_sq2.load("squared.nnue"));
    for (std::size_t i = 0; i < accs.size(); ++i) EXPECT_EQ(qnn_forward(accs[i], RED), values[i]);
}

TEST(ForwardPass, ZeroNetScoresTheStartPositionByMaterial) {
    for (const Shape& shape : every_stack_kind()) {
        Image im(shape);
        for (int s = 0; s < 16; ++s) im.put<std::int32_t>(im.out_bias_at(s), 16384);
        ASSERT_TRUE(im.load("zero.nnue"));
        const Position start = jq_testing::board_position(
            "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX", RED);
        Accumulator acc;
        accumulator_refresh(start, acc);
        EXPECT_EQ(acc.material, 9930);
        ASSERT_EQ(QnnScale, 1000);
        EXPECT_EQ(qnn_forward(acc, RED), 1381);
        EXPECT_EQ(qnn_evaluate_scaled(acc, RED), 1381);
        EXPECT_EQ(qnn_evaluate_scaled(acc, BLACK), 1381);
    }
}

}  // namespace
}  // namespace jq
