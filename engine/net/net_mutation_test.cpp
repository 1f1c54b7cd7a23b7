// Damaged net files, made by seeded mutations of good ones: every reader refuses or accepts them
// without reading or writing out of bounds (run under the sanitizers to see the difference).

#include <gtest/gtest.h>

#include <random>

#include "engine/net/net_compressed.h"
#include "engine/net/net_load.h"
#include "engine/net/net_testing.h"

namespace jq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Flips a few random bytes, mostly in the headers where the sizes are, and sometimes cuts the end.
Bytes mutate(Bytes data, std::mt19937& rng) {
    std::uniform_int_distribution<int> count(1, 4), byte(0, 255), pick(0, 3);
    for (int i = count(rng); i > 0; --i) {
        std::size_t span = pick(rng) ? std::min<std::size_t>(data.size(), 80) : data.size();
        data[std::uniform_int_distribution<std::size_t>(0, span - 1)(rng)] =
            std::uint8_t(byte(rng));
    }
    if (!pick(rng)) data.resize(std::uniform_int_distribution<std::size_t>(0, data.size())(rng));
    return data;
}

TEST(NetMutation, DecoderNeverStraysOutOfItsInput) {
    std::mt19937 rng(20261030);
    for (std::string name : {"random_v1.L.nnue", "random_w32.Z.nnue", "random_w32.L.nnue"}) {
        const Bytes good = jq_testing::read_bytes(JQ_TEST_NET_DIR + name);
        ASSERT_FALSE(good.empty());
        int accepted = 0;
        for (int i = 0; i < 40; ++i) {
            Bytes damaged = mutate(good, rng);
            Bytes image;
            std::string error;
            if (decode_compressed_net(damaged.data(), damaged.size(), image, &error))
                ++accepted;
            else
                EXPECT_FALSE(error.empty());
        }
        EXPECT_LT(accepted, 40) << name;
    }
}

TEST(NetMutation, LoaderRefusesOrLoadsDamagedHeaders) {
    std::mt19937 rng(7);
    const Bytes good = jq_testing::zero_image({.version = 3});
    const std::string path = jq_testing::temp_path("mutated.nnue");
    for (int i = 0; i < 60; ++i) {
        Bytes damaged = mutate(good, rng);
        jq_testing::write_temp("mutated.nnue", damaged);
        std::string error;
        bool loaded = load_net(path, &error);
        EXPECT_EQ(loaded, error.empty());
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace jq
