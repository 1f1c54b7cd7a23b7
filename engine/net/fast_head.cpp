#include "engine/net/fast_head.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace jq {
inline namespace JQ_TIER_NS {
namespace {

constexpr int kL2 = 32;

// Element of input j, output i in a block of n outputs laid in groups of four inputs.
constexpr int grouped(int j, int i, int n) {
    return j / 4 * 4 * n + 4 * i + j % 4;
}

// The larger bound of the two input pairs of one output's group of four weights.
int pair_bound(const std::int8_t* w) {
    return std::max(std::abs(w[0]) + std::abs(w[1]), std::abs(w[2]) + std::abs(w[3])) * 127;
}

// Largest pair bound over `groups` consecutive groups of four weights.
int max_pair_bound(const std::int8_t* w, int groups) {
    int m = 0;
    for (int g = 0; g < groups; ++g) m = std::max(m, pair_bound(w + 4 * g));
    return m;
}

int sum_factor(int m) {
    return 4 * m < 32767 ? 4 : 2 * m < 32768 ? 2 : 1;
}

// Widens a block of `inputs` x `outputs` grouped weights into 16-bit pairs for a multiply-add.
void widen_paired(std::int16_t* out, const std::int8_t* w, int inputs, int outputs) {
    for (int g = 0; g < inputs / 4; ++g) {
        const std::int8_t* group = w + g * 4 * outputs;
        std::int16_t* low = out + g * 4 * outputs;
        std::int16_t* high = low + 2 * outputs;
        for (int o = 0; o < outputs; ++o) {
            low[2 * o] = group[4 * o];
            low[2 * o + 1] = group[4 * o + 1];
            high[2 * o] = group[4 * o + 2];
            high[2 * o + 1] = group[4 * o + 3];
        }
    }
}

}  // namespace

void build_fast_head(FastHead& head, int l1, int width, const std::int32_t* l1_biases,
                     const std::int8_t* l1_weights, const std::int32_t* l2_biases,
                     const std::int8_t* l2_weights, std::int32_t out_bias,
                     const std::int8_t* out_weights) {
    head.l1_weights16.reset();
    head = FastHead{};

    std::copy_n(l1_biases, l1, head.l1_biases);
    std::copy_n(l2_biases, kL2, head.l2_biases);

    // Inputs of the last first-layer output are skipped: its slots L1 - 1 and 2 x L1 - 1 stay 0.
    for (int o = 0; o < kL2; ++o) {
        for (int k = 0; k < l1 - 1; ++k)
            head.l2_weights8[grouped(k, o, kL2)] = l2_weights[grouped(k, o, kL2)];
        for (int j = l1 - 1; j <= 2 * l1 - 3; ++j)
            head.l2_weights8[grouped(j + 1, o, kL2)] = l2_weights[grouped(j, o, kL2)];
    }

    static constexpr int kOutOrder[8] = {0, 2, 1, 3, 4, 6, 5, 7};  // quads 0-3, 8-11, 4-7, ...
    for (int lane = 0; lane < kL2; ++lane)
        head.out_weights16[lane] = out_weights[4 * kOutOrder[lane / 4] + lane % 4];
    head.out_bias = out_bias;
    std::copy_n(out_weights, kL2, head.out_weights8);

    head.l1_weights16 = std::make_unique<std::int16_t[]>(std::size_t(l1) * width);
    widen_paired(head.l1_weights16.get(), l1_weights, width, l1);
    widen_paired(head.l2_weights16, head.l2_weights8, 2 * l1, kL2);

    head.l1_sum_factor = sum_factor(max_pair_bound(l1_weights, l1 * width / 4));
    head.l2_sum_factor = sum_factor(max_pair_bound(head.l2_weights8, 2 * l1 * kL2 / 4));

    for (int block = 0; block < 2 * l1 / 16; ++block) {
        int m[4];
        for (int q = 0; q < 4; ++q)
            m[q] = max_pair_bound(head.l2_weights8 + (4 * block + q) * 4 * kL2, kL2);
        head.l2_group_flags[block] = m[0] + m[1] + m[2] + m[3] < 32768
                                         ? 4
                                         : (m[2] + m[3] < 32768 ? 2 : 0) | (m[0] + m[1] < 32768);
    }
}

}  // namespace JQ_TIER_NS
}  // namespace jq
