#pragma once

// 128-bit registers. SSE2 has no unsigned-by-signed byte multiply-add: its dot4 widens the bytes,
// and the forward pass prefers the fast heads' pre-widened weights there.

#include <immintrin.h>

#include <cstdint>

namespace jq {
inline namespace JQ_TIER_NS {
namespace simd {

struct Sse2 {
    using Reg = __m128i;
    static constexpr int kBytes = 16;
    static constexpr bool kWidenedWeights = true;
    static constexpr const char* kName = "sse2";
    static constexpr bool kPairSums = false;  // no byte multiply-add

    static Reg load(const void* p) { return _mm_loadu_si128(static_cast<const Reg*>(p)); }
    static void store(void* p, Reg v) { _mm_storeu_si128(static_cast<Reg*>(p), v); }
    static Reg set1_32(std::int32_t v) { return _mm_set1_epi32(v); }
    static Reg add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
    static Reg sub16(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
    static Reg add32(Reg a, Reg b) { return _mm_add_epi32(a, b); }
    static Reg sub32(Reg a, Reg b) { return _mm_sub_epi32(a, b); }
    static Reg madd16(Reg a, Reg b) { return _mm_madd_epi16(a, b); }
    static Reg clip127(Reg v) {
        return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(127));
    }
    static Reg product7(Reg a, Reg b) { return _mm_srli_epi16(_mm_mullo_epi16(a, b), 7); }
    static Reg pack_u8(Reg low, Reg high) { return _mm_packus_epi16(low, high); }
    // Bit i set when signed 32-bit lane i is above zero: for four bytes below 128, when any is
    // not zero.
    static unsigned positive32(Reg v) {
        return unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(v, _mm_setzero_si128()))));
    }
    // acc + per 32-bit lane the sum of four unsigned bytes of x times four signed bytes of w.
    static Reg dot4(Reg acc, Reg x, Reg w) {
        const Reg xw = _mm_unpacklo_epi8(x, _mm_setzero_si128());
        const Reg w01 = _mm_srai_epi16(_mm_unpacklo_epi8(w, w), 8);  // lanes of outputs 0 and 1
        const Reg w23 = _mm_srai_epi16(_mm_unpackhi_epi8(w, w), 8);
        const __m128 m01 = _mm_castsi128_ps(_mm_madd_epi16(w01, xw));
        const __m128 m23 = _mm_castsi128_ps(_mm_madd_epi16(w23, xw));
        const Reg even = _mm_castps_si128(_mm_shuffle_ps(m01, m23, _MM_SHUFFLE(2, 0, 2, 0)));
        const Reg odd = _mm_castps_si128(_mm_shuffle_ps(m01, m23, _MM_SHUFFLE(3, 1, 3, 1)));
        return _mm_add_epi32(acc, _mm_add_epi32(even, odd));
    }
};

#if defined(__SSSE3__)
struct Ssse3 : Sse2 {
    static constexpr bool kWidenedWeights = false;
    static constexpr const char* kName = "ssse3";

    // As Avx2's. Exact: a byte pair sums to at most 2 x 127 x 128, within 16 bits.
    static constexpr bool kPairSums = true;
    static Reg pair_sums(Reg x, Reg w) { return _mm_maddubs_epi16(x, w); }
    static Reg widen_add(Reg acc, Reg s) {
        return _mm_add_epi32(acc, _mm_madd_epi16(s, _mm_set1_epi16(1)));
    }
    static Reg dot4(Reg acc, Reg x, Reg w) { return widen_add(acc, pair_sums(x, w)); }
};
#endif

}  // namespace simd
}  // namespace JQ_TIER_NS
}  // namespace jq
