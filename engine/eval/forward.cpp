#include "engine/eval/forward.h"

#include <algorithm>
#include <cstring>

#include "engine/eval/kernels.h"

namespace jq {
inline namespace JQ_TIER_NS {
namespace {

// The layers of one stack as the kernels read them.
struct Stack {
    int l1, l2;
    bool sq2;
    const std::int32_t* l1_biases;
    const std::int8_t* l1_weights;
    const std::int16_t* l1_weights16;  // with a fast head on tiers that prefer widened weights
    int l2_inputs;                     // P, or 2 x L1 with a fast head
    const std::int32_t* l2_biases;
    const std::int8_t* l2_weights;
    const std::int16_t* l2_weights16;
    bool fast;
    std::int32_t out_bias;
    const std::int8_t* out_weights;
};

Stack stack_of(const QnnNet& net, int s) {
    Stack st{};
    const int kind = net.stack_kind;
    st.l1 = kind == 0 || !(kind & 2) ? 16 : 32;
    st.l2 = kind != 0 && (kind & 4) ? 64 : 32;
    st.sq2 = kind != 0 && (kind & 1);
    st.l1_weights = net.l1_weights + s * st.l1 * net.width;
    if (net.fast_head_size) {
        const FastHead& head = net.fast_heads[s];
        st.fast = true;
        st.l1_biases = head.l1_biases;
        st.l2_inputs = 2 * st.l1;
        st.l2_biases = head.l2_biases;
        st.l2_weights = head.l2_weights8;
        if (simd::Vec::kWidenedWeights) {
            st.l1_weights16 = head.l1_weights16.get();
            st.l2_weights16 = head.l2_weights16;
        }
        st.out_bias = head.out_bias;
        st.out_weights = head.out_weights8;
    } else if (kind == 0) {
        const LayerStackV1& v1 = net.stacks_v1[s];
        st.l1_biases = v1.l1_biases;
        st.l2_inputs = 32;
        st.l2_biases = v1.l2_biases;
        st.l2_weights = v1.l2_weights;
        st.out_bias = v1.out_bias;
        st.out_weights = v1.out_weights;
    } else {
        const LayerStackV3& v3 = net.stacks_v3[s];
        st.l1_biases = v3.l1_biases;
        st.l2_inputs = st.l1 == 16 ? 32 : 64;
        st.l2_biases = v3.l2_biases;
        st.l2_weights = v3.l2_weights;
        st.out_bias = v3.out_bias;
        st.out_weights = v3.out_weights;
    }
    return st;
}

// One layer over the listed input groups, from the widened weights when the stack has them.
void affine_layer(const std::uint8_t* x, const std::uint16_t* groups, int n_groups,
                  const std::int8_t* w8, const std::int16_t* w16, int outputs,
                  const std::int32_t* bias, std::int32_t* y) {
    if (w16)
        simd::affine16<simd::Vec>(x, groups, n_groups, w16, outputs, bias, y);
    else
        simd::affine<simd::Vec>(x, groups, n_groups, w8, outputs, bias, y);
}

// Signed 32-bit arithmetic wraps on overflow here, as the hardware's would.
std::int32_t wrap32(std::int64_t v) {
    return std::int32_t(std::uint32_t(std::uint64_t(v)));
}

// The squared and clipped activations of N first-layer outputs, as bytes; written without
// branches so that the loop becomes vector code. A magnitude of 8192 or more squares to 127
// either way, since (8191 x 8191) >> 19 is 127.
template <int N>
void activate(const std::int32_t* y, std::uint8_t* squared, std::uint8_t* clipped) {
    for (int k = 0; k < N; ++k) {
        const std::int32_t a = std::clamp(y[k], -8191, 8191);
        squared[k] = std::uint8_t((a * a) >> 19);
        clipped[k] = std::uint8_t(std::clamp(y[k] >> 6, 0, 127));
    }
}

// The output layer's sum over N second-layer outputs, with the squared inputs when `sq2`.
template <int N>
std::int32_t output_sum(const std::int32_t* y2, const std::int8_t* w, bool sq2) {
    std::int32_t sum = 0;
    for (int o = 0; o < N; ++o) sum += w[o] * std::clamp(y2[o] >> 6, 0, 127);
    if (sq2) {
        for (int o = 0; o < N; ++o) {
            const int c = std::clamp(y2[o] >> 6, 0, 127);
            sum += w[N + o] * ((c * c) >> 7);
        }
    }
    return sum;
}

constexpr std::uint16_t kAllGroups[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

}  // namespace

// Flattened: as calls, the kernels and their dispatch cost a tenth of the pass.
[[gnu::flatten]] int qnn_forward(const Accumulator& acc, int side, std::int32_t* psqt_out,
                                 std::int32_t* positional_out) {
    const QnnNet& net = qnn_net;
    const int width = net.width;
    const int count = acc.piece_count;
    const int s = (count > 32 ? 7 : (count - 1) / 4) + (acc.face_down_count > 0 ? 8 : 0);
    const Stack st = stack_of(net, s);

    alignas(64) std::uint8_t x[kMaxWidth];
    alignas(64) std::uint16_t nz[kMaxWidth / 4 + 8];
    const int n_groups =
        simd::transform<simd::Vec>(acc.values[side], acc.values[side ^ 1], width, x, nz);

    alignas(64) std::int32_t y1[64];  // room for the widest layer the kernels are built for
    affine_layer(x, nz, n_groups, st.l1_weights, st.l1_weights16, st.l1, st.l1_biases, y1);

    alignas(64) std::uint8_t x2[64] = {};
    alignas(32) std::uint8_t squared[32], clipped[32];
    if (st.l1 == 16)
        activate<16>(y1, squared, clipped);
    else
        activate<32>(y1, squared, clipped);
    const int last = st.l1 - 1;
    const int used = st.fast ? st.l1 : last;  // a fast head leaves room for the last output
    std::memcpy(x2, squared, used);
    std::memcpy(x2 + used, clipped, used);

    alignas(64) std::int32_t y2[64];
    affine_layer(x2, kAllGroups, st.l2_inputs / 4, st.l2_weights, st.l2_weights16, st.l2,
                 st.l2_biases, y2);
    const std::int32_t sum = st.l2 == 32 ? output_sum<32>(y2, st.out_weights, st.sq2)
                                         : output_sum<64>(y2, st.out_weights, st.sq2);

    const std::int32_t psqt =
        std::int32_t((std::int64_t{acc.psqt[side][s]} - acc.psqt[side ^ 1][s]) / 2);
    const std::int32_t positional =
        wrap32(std::int64_t{st.out_bias} + sum + std::int64_t{y1[last]} * 9600 / 8128);
    if (psqt_out) *psqt_out = psqt;
    if (positional_out) *positional_out = positional;

    const std::int32_t m = acc.material * 93 / 5116 + 935;
    const std::int32_t t = wrap32(std::int64_t{psqt} + positional) / 16;
    std::int32_t v = wrap32(std::int64_t{m} * t) / 1024;
    v = wrap32(std::int64_t{v} * (218 - std::min<int>(acc.plies_since_capture, 120)));
    return clamp_forward_value(v);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
