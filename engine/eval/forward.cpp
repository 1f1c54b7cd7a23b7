#include "engine/eval/forward.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/eval/kernels.h"

namespace jq {
inline namespace JQ_TIER_NS {
namespace {

// The layers of one stack without a fast head, as the kernels read them.
struct Stack {
    int l1, l2;
    bool sq2;
    const std::int32_t* l1_biases;
    const std::int8_t* l1_weights;
    const std::int32_t* l2_biases;
    const std::int8_t* l2_weights;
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
    if (kind == 0) {
        const LayerStackV1& v1 = net.stacks_v1[s];
        st.l1_biases = v1.l1_biases;
        st.l2_biases = v1.l2_biases;
        st.l2_weights = v1.l2_weights;
        st.out_bias = v1.out_bias;
        st.out_weights = v1.out_weights;
    } else {
        const LayerStackV3& v3 = net.stacks_v3[s];
        st.l1_biases = v3.l1_biases;
        st.l2_biases = v3.l2_biases;
        st.l2_weights = v3.l2_weights;
        st.out_bias = v3.out_bias;
        st.out_weights = v3.out_weights;
    }
    return st;
}

// Signed 32-bit arithmetic wraps on overflow here, as the hardware's would.
std::int32_t wrap32(std::int64_t v) {
    return std::int32_t(std::uint32_t(std::uint64_t(v)));
}

// The squared and clipped activations of N first-layer outputs (a multiple of 16) as bytes, in
// 128-bit registers, which every tier has. Saturated to 16 bits, a magnitude of 8192 or more still
// clamps to 8191, whose square (8191 x 8191) >> 19 is 127; the high half of a 16-bit square,
// shifted by 3, is the square shifted by 19.
template <int N>
void activate(const std::int32_t* y, std::uint8_t* squared, std::uint8_t* clipped) {
    const __m128i most = _mm_set1_epi16(8191), least = _mm_set1_epi16(-8191);
    const __m128i top = _mm_set1_epi16(127), zero = _mm_setzero_si128();
    for (int k = 0; k < N; k += 16) {
        __m128i sq[2], cr[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + k + 8 * h));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + k + 8 * h + 4));
            const __m128i v = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), least), most);
            sq[h] = _mm_srli_epi16(_mm_mulhi_epi16(v, v), 3);
            const __m128i c = _mm_packs_epi32(_mm_srai_epi32(a, 6), _mm_srai_epi32(b, 6));
            cr[h] = _mm_min_epi16(_mm_max_epi16(c, zero), top);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(squared + k), _mm_packus_epi16(sq[0], sq[1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(clipped + k), _mm_packus_epi16(cr[0], cr[1]));
    }
}

// The second layer's 2 x L1 inputs without a fast head: the first L1 - 1 outputs' squared
// activations, their clipped ones, and two zeros.
template <int L1>
void second_layer_input(const std::int32_t* y1, std::uint8_t* x2) {
    alignas(16) std::uint8_t squared[L1], clipped[L1];
    activate<L1>(y1, squared, clipped);
    std::memcpy(x2, squared, L1 - 1);
    std::memcpy(x2 + L1 - 1, clipped, L1 - 1);
    x2[2 * L1 - 2] = x2[2 * L1 - 1] = 0;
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

// The skip term: the first layer's last output scaled to the output layer's units.
std::int64_t skip_term(std::int32_t y) {
    return std::int64_t{y} * 9600 / 8128;
}

// The positional term through a stack without a fast head.
std::int32_t stack_positional(const QnnNet& net, int s, const std::uint8_t* x,
                              const std::uint16_t* nz, int n_groups) {
    const Stack st = stack_of(net, s);
    alignas(64) std::int32_t y1[64];  // room for the widest layer the kernels are built for
    simd::affine<simd::Vec>(x, nz, n_groups, st.l1_weights, st.l1, st.l1_biases, y1);

    // The second layer with its input count fixed, so that its loop unrolls.
    alignas(64) std::uint8_t x2[64];
    alignas(64) std::int32_t y2[64];
    auto second_layer = [&](auto l1) {
        constexpr int L1 = l1();
        second_layer_input<L1>(y1, x2);
        simd::affine<simd::Vec>(x2, kAllGroups, L1 / 2, st.l2_weights, st.l2, st.l2_biases, y2);
    };
    if (st.l1 == 16)
        second_layer(std::integral_constant<int, 16>{});
    else
        second_layer(std::integral_constant<int, 32>{});
    const std::int32_t sum = st.l2 == 32 ? output_sum<32>(y2, st.out_weights, st.sq2)
                                         : output_sum<64>(y2, st.out_weights, st.sq2);
    return wrap32(std::int64_t{st.out_bias} + sum + skip_term(y1[st.l1 - 1]));
}

// The sum of the four 32-bit lanes.
std::int32_t lane_total(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(v);
}

// The output layer of a fast head over its 32 second-layer sums, in 128-bit registers: the
// clipped values of outputs k and k + 8 packed to 16 bits together, the order of the head's 16-bit
// output weights. Saturated to 16 bits, y >> 6 still clips to the same 0..127.
std::int32_t stored_output_sum(const std::int32_t* y2, const std::int16_t* w16) {
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(127);
    __m128i total = zero;
    for (int q = 0; q < 4; ++q) {
        const int k = (q & 1) * 4 + (q >> 1) * 16;
        const __m128i a =
            _mm_srai_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(y2 + k)), 6);
        const __m128i b =
            _mm_srai_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(y2 + k + 8)), 6);
        const __m128i c = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), zero), top);
        total = _mm_add_epi32(
            total,
            _mm_madd_epi16(c, _mm_load_si128(reinterpret_cast<const __m128i*>(w16 + 8 * q))));
    }
    return lane_total(total);
}

// The same straight from the second layer's registers. Of 256 bits, packing registers 0 and 1,
// then 2 and 3, yields the weights' order itself; other widths go through memory.
template <class V>
std::int32_t fast_output_sum(const simd::Sums<V, 32>& y2, const std::int16_t* w16) {
    if constexpr (V::kBytes == 32) {
        const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(127);
        __m256i total = zero;
        for (int q = 0; q < 2; ++q) {
            const __m256i a = _mm256_srai_epi32(y2[2 * q], 6);
            const __m256i b = _mm256_srai_epi32(y2[2 * q + 1], 6);
            const __m256i c =
                _mm256_min_epi16(_mm256_max_epi16(_mm256_packs_epi32(a, b), zero), top);
            const __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(w16 + 16 * q));
            total = _mm256_add_epi32(total, _mm256_madd_epi16(c, w));
        }
        return lane_total(
            _mm_add_epi32(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1)));
    } else {
        alignas(64) std::int32_t stored[32];
        simd::store_sums<V, 32>(y2, stored);
        return stored_output_sum(stored, w16);
    }
}

// The positional term through a fast head of L1 first-layer outputs, every layer size fixed so
// that the kernels unroll and keep their sums in registers.
template <int L1>
std::int32_t fast_head_positional(const FastHead& head, const std::int8_t* l1_weights,
                                  const std::uint8_t* x, const std::uint16_t* nz, int n_groups) {
    using V = simd::Vec;
    alignas(64) std::int32_t y1[L1];
    alignas(64) std::uint8_t x2[2 * L1];
    simd::Sums<V, 32> y2;
    if constexpr (V::kWidenedWeights) {
        simd::store_sums<V, L1>(
            simd::affine16_sums<V, L1>(x, nz, n_groups, head.l1_weights16.get(), head.l1_biases),
            y1);
        activate<L1>(y1, x2, x2 + L1);
        y2 = simd::affine16_sums<V, 32>(x2, kAllGroups, L1 / 2, head.l2_weights16, head.l2_biases);
    } else {
        simd::store_sums<V, L1>(simd::affine_sums<V, L1>(x, nz, n_groups, l1_weights,
                                                         head.l1_biases, head.l1_sum_factor),
                                y1);
        activate<L1>(y1, x2, x2 + L1);
        y2 = simd::affine_sums<V, 32>(x2, kAllGroups, L1 / 2, head.l2_weights8, head.l2_biases,
                                      head.l2_sum_factor);
    }
    const std::int32_t sum = fast_output_sum<V>(y2, head.out_weights16);
    return wrap32(std::int64_t{head.out_bias} + sum + skip_term(y1[L1 - 1]));
}

}  // namespace

// Flattened: as calls, the kernels and their dispatch cost a tenth of the pass.
[[gnu::flatten]] int qnn_forward(const Accumulator& acc, int side, std::int32_t* psqt_out,
                                 std::int32_t* positional_out) {
    const QnnNet& net = qnn_net;
    const int width = net.width;
    const int count = acc.piece_count;
    const int s = (count > 32 ? 7 : (count - 1) / 4) + (acc.face_down_count > 0 ? 8 : 0);

    alignas(64) std::uint8_t x[kMaxWidth];
    alignas(64) std::uint16_t nz[kMaxWidth / 4 + 8];
    const int n_groups =
        simd::transform<simd::Vec>(acc.values[side], acc.values[side ^ 1], width, x, nz);

    const std::int8_t* l1_weights = net.l1_weights + s * net.l1_size * width;
    std::int32_t positional;
    if (net.fast_head_size == 16)
        positional = fast_head_positional<16>(net.fast_heads[s], l1_weights, x, nz, n_groups);
    else if (net.fast_head_size == 32)
        positional = fast_head_positional<32>(net.fast_heads[s], l1_weights, x, nz, n_groups);
    else
        positional = stack_positional(net, s, x, nz, n_groups);

    const std::int32_t psqt =
        std::int32_t((std::int64_t{acc.psqt[side][s]} - acc.psqt[side ^ 1][s]) / 2);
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
