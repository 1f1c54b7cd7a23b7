#include "engine/net/fast_head.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "engine/eval/forward.h"
#include "engine/eval/kernels_reference.h"

namespace jq {
namespace {

constexpr auto kAllGroups = [] {
    std::array<std::uint16_t, 64> groups{};
    for (int g = 0; g < 64; ++g) groups[g] = std::uint16_t(g);
    return groups;
}();

struct RandomStack {
    int l1, width, p;
    std::vector<std::int32_t> l1_biases, l2_biases;
    std::vector<std::int8_t> l1_weights, l2_weights, out_weights;
    std::int32_t out_bias;

    RandomStack(int l1_size, int w, std::uint32_t seed, int limit = 127)
        : l1(l1_size), width(w), p(l1_size == 16 ? 32 : 64) {
        std::mt19937 rng(seed);
        auto byte = [&] { return std::int8_t(int(rng() % (2 * limit + 1)) - limit); };
        for (int i = 0; i < l1; ++i) l1_biases.push_back(int(rng() % 20001) - 10000);
        for (int i = 0; i < 32; ++i) l2_biases.push_back(int(rng() % 20001) - 10000);
        for (int i = 0; i < l1 * width; ++i) l1_weights.push_back(byte());
        for (int i = 0; i < 32 * p; ++i) l2_weights.push_back(byte());
        for (int i = 0; i < 32; ++i) out_weights.push_back(byte());
        out_bias = int(rng() % 1001);
    }

    void build(FastHead& head) const {
        build_fast_head(head, l1, width, l1_biases.data(), l1_weights.data(), l2_biases.data(),
                        l2_weights.data(), out_bias, out_weights.data());
    }
};

// The fast head's second layer over its 2 x L1 slots equals the stack's over its P inputs, and
// its widened weights give the same sums as the bytes, for random first-layer outputs.
TEST(FastHead, ComputesTheSameLayersAsItsStack) {
    for (int l1 : {16, 32}) {
        const RandomStack stack(l1, 256, 40 + l1);
        FastHead head;
        stack.build(head);
        std::mt19937 rng(l1);
        for (int trial = 0; trial < 50; ++trial) {
            std::int32_t y1[32];
            for (int k = 0; k < l1; ++k) y1[k] = int(rng() % 24001) - 12000;
            std::uint8_t plain[64] = {}, slots[64] = {};
            for (int k = 0; k < l1 - 1; ++k) {
                plain[k] = std::uint8_t(squared_activation(y1[k]));
                plain[l1 - 1 + k] = std::uint8_t(clipped_activation(y1[k]));
            }
            for (int k = 0; k < l1; ++k) {
                slots[k] = std::uint8_t(squared_activation(y1[k]));
                slots[l1 + k] = std::uint8_t(clipped_activation(y1[k]));
            }
            std::int32_t want[32], got[32], widened[32];
            ref::affine(plain, kAllGroups.data(), stack.p / 4, stack.l2_weights.data(), 32,
                        stack.l2_biases.data(), want);
            ref::affine(slots, kAllGroups.data(), l1 / 2, head.l2_weights8, 32, head.l2_biases,
                        got);
            ref::affine16(slots, kAllGroups.data(), l1 / 2, head.l2_weights16, 32, head.l2_biases,
                          widened);
            ASSERT_EQ(std::vector(want, want + 32), std::vector(got, got + 32));
            ASSERT_EQ(std::vector(want, want + 32), std::vector(widened, widened + 32));

            std::uint8_t x[256];
            for (auto& v : x) v = std::uint8_t(rng() % 127);
            std::int32_t first[32], first16[32];
            ref::affine(x, kAllGroups.data(), 64, stack.l1_weights.data(), l1, head.l1_biases,
                        first);
            ref::affine16(x, kAllGroups.data(), 64, head.l1_weights16.get(), l1, head.l1_biases,
                          first16);
            ASSERT_EQ(std::vector(first, first + l1), std::vector(first16, first16 + l1));
        }
        for (int k = l1; k < 32; ++k) EXPECT_EQ(head.l1_biases[k], 0);
        EXPECT_EQ(head.out_bias, stack.out_bias);
    }
}

TEST(FastHead, OutputWeightsInPackedLaneOrder) {
    const RandomStack stack(16, 128, 7);
    FastHead head;
    stack.build(head);
    const int order[32] = {0,  1,  2,  3,  8,  9,  10, 11, 4,  5,  6,  7,  12, 13, 14, 15,
                           16, 17, 18, 19, 24, 25, 26, 27, 20, 21, 22, 23, 28, 29, 30, 31};
    for (int lane = 0; lane < 32; ++lane) {
        EXPECT_EQ(head.out_weights16[lane], stack.out_weights[order[lane]]) << lane;
        EXPECT_EQ(head.out_weights8[lane], stack.out_weights[lane]);
    }
}

// One group of four weights in an otherwise zero first layer decides the factor.
TEST(FastHead, SumFactorsFollowTheLargestPairBound) {
    struct Case {
        std::int8_t a, b;
        int factor;
    };
    const Case cases[] = {{1, 1, 4},   {32, 32, 4}, {33, 32, 2},    {64, 64, 2},
                          {64, 65, 2}, {65, 65, 1}, {-128, -128, 1}};
    for (const Case& c : cases) {
        RandomStack stack(16, 128, 1, 0);
        stack.l1_weights[4 * 5 + 2] = c.a;  // inputs 2 and 3 of output 5 in group 0
        stack.l1_weights[4 * 5 + 3] = c.b;
        FastHead head;
        stack.build(head);
        EXPECT_EQ(head.l1_sum_factor, c.factor) << int(c.a) << " " << int(c.b);
        EXPECT_EQ(head.l2_sum_factor, 4);
    }
}

TEST(FastHead, GroupFlagsPerBlockOfSixteenInputs) {
    RandomStack stack(32, 128, 2, 0);
    FastHead head;
    // Slots 0-7 are inputs 0-7 of the stack: two groups with pair bound 128 x 2 x 127 = 32512.
    stack.l2_weights[0] = stack.l2_weights[1] = -128;
    stack.l2_weights[128] = stack.l2_weights[129] = -128;
    // Slots 16-31 are inputs 16-31 too: four groups with bound (35 + 35) x 127 = 8890 each.
    for (int j : {16, 20, 24, 28}) stack.l2_weights[j * 32] = stack.l2_weights[j * 32 + 1] = 35;
    stack.build(head);
    EXPECT_EQ(head.l2_group_flags[0], 2);  // the upper two groups sum safely, the lower two not
    EXPECT_EQ(head.l2_group_flags[1], 3);  // either pair of groups, not all four
    EXPECT_EQ(head.l2_group_flags[2], 4);
    EXPECT_EQ(head.l2_group_flags[3], 4);
    EXPECT_EQ(head.l2_sum_factor, 1);
}

TEST(FastHead, RebuildReplacesTheWidenedArray) {
    FastHead head;
    RandomStack(32, 256, 3).build(head);
    RandomStack small(16, 128, 4);
    small.build(head);
    ASSERT_TRUE(head.l1_weights16);
    EXPECT_EQ(head.l1_weights16[0], small.l1_weights[0]);
    EXPECT_EQ(head.l1_weights16[1], small.l1_weights[1]);
    EXPECT_EQ(head.l1_weights16[32], small.l1_weights[2]);
    for (int k = 16; k < 32; ++k) EXPECT_EQ(head.l1_biases[k], 0);
}

}  // namespace
}  // namespace jq
