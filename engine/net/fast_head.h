#pragma once

#include <cstdint>
#include <memory>

namespace jq {
inline namespace JQ_TIER_NS {

// One layer stack re-laid for the evaluation kernels: the second layer takes 2 x L1 inputs, slot k
// the squared and slot L1 + k the clipped activation of first-layer output k, with zero weights in
// the slots of the last output (which only feeds the skip term). Weights are in groups of four
// inputs: for N outputs, input j to output i is element (j / 4) * 4 * N + 4 * i + j % 4.
struct FastHead {
    alignas(64) std::int32_t l1_biases[32];
    std::int32_t l2_biases[32];
    alignas(64) std::int8_t l2_weights8[64 * 32];
    // Output weights in the lane order that packing two vectors of eight 32-bit sums yields.
    alignas(64) std::int16_t out_weights16[32];
    std::int32_t out_bias;
    std::int8_t out_weights8[32];
    // 4, 2 or 1: how many 16-bit partial sums of a block can be added before one may overflow.
    std::int32_t l1_sum_factor;
    std::int32_t l2_sum_factor;
    // Per block of 16 second-layer inputs: 4 when all four groups sum safely in 16 bits; else bit 1
    // for the upper two groups, bit 0 for the lower two.
    std::uint8_t l2_group_flags[4];
    // The first-layer weights widened to 16 bits and paired for a 16-bit multiply-add: per group
    // of four inputs, for each output (w[4g], w[4g+1]), then for each output (w[4g+2], w[4g+3]).
    std::unique_ptr<std::int16_t[]> l1_weights16;
    alignas(64) std::int16_t l2_weights16[64 * 32];
};

// Fills `head` from one layer stack (L1 16 or 32, L2 32, no squared output term). The new
// l1_weights16 array is allocated with new: std::bad_alloc escapes, leaving the record without one.
void build_fast_head(FastHead& head, int l1, int width, const std::int32_t* l1_biases,
                     const std::int8_t* l1_weights, const std::int32_t* l2_biases,
                     const std::int8_t* l2_weights, std::int32_t out_bias,
                     const std::int8_t* out_weights);

}  // namespace JQ_TIER_NS
}  // namespace jq
