#include "engine/eval/scale.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/eval/forward.h"

namespace jq {
namespace {

TEST(NetScale, RoundsHalfAwayFromZeroAndClamps) {
    struct Case {
        std::int32_t scale;
        int value, want;
    };
    const Case cases[] = {
        {1000, 25000, 19999},
        {1000, -29507, -19999},
        {1000, 1234, 1234},
        {1500, 1, 2},
        {1500, -1, -2},
        {500, 1, 1},
        {500, -1, -1},
        {499, 1, 0},
        {0, 29507, 0},
        {-1000, 300, -300},
        {1000000, 20, 19999},
        {INT32_MAX, 29507, 19999},
        {INT32_MIN, 29507, -19999},
        {INT32_MIN, -29507, 19999},
    };
    const std::int32_t saved = QnnScale;
    for (const Case& c : cases) {
        QnnScale = c.scale;
        EXPECT_EQ(scale_net_value(c.value), c.want) << c.scale << " " << c.value;
    }
    QnnScale = saved;
}

TEST(ForwardPass, FinalClampRoundsTowardZero) {
    const std::pair<std::int32_t, int> cases[] = {
        {-5193407, -29507}, {-5193408, -29507}, {INT32_MIN, -29507},
        {5193407, 29507},   {5193408, 29507},   {INT32_MAX, 29507},
        {175, 0},           {-175, 0},          {176, 1},
        {-353, -2},
    };
    for (auto [v, want] : cases) EXPECT_EQ(clamp_forward_value(v), want) << v;
}

TEST(ForwardPass, Activations) {
    EXPECT_EQ(squared_activation(8192), 127);
    EXPECT_EQ(squared_activation(-8192), 127);
    EXPECT_EQ(squared_activation(8191), 127);
    EXPECT_EQ(squared_activation(8000), 122);
    EXPECT_EQ(squared_activation(-100), 0);
    EXPECT_EQ(clipped_activation(-100), 0);
    EXPECT_EQ(clipped_activation(127 * 64 + 63), 127);
    EXPECT_EQ(clipped_activation(1 << 20), 127);
    EXPECT_EQ(clipped_activation(-1), 0);  // an arithmetic shift: -1 >> 6 is -1
    EXPECT_EQ(clipped_activation(640), 10);
}

}  // namespace
}  // namespace jq
