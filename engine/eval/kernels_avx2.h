#pragma once

// 256-bit registers; with AVX-VNNI the byte dot product is one instruction.

#include <immintrin.h>

#include <cstdint>

namespace jq {
inline namespace JQ_TIER_NS {
namespace simd {

struct Avx2 {
    using Reg = __m256i;
    static constexpr int kBytes = 32;
    static constexpr bool kWidenedWeights = false;
#if defined(__AVXVNNI__)
    static constexpr const char* kName = "avxvnni";
    static constexpr bool kVnni = true;
#else
    static constexpr const char* kName = "avx2";
    static constexpr bool kVnni = false;
#endif

    static Reg load(const void* p) {
        return _mm256_loadu_si256(static_cast<const Reg*>(p));
    }
    static void store(void* p, Reg v) {
        _mm256_storeu_si256(static_cast<Reg*>(p), v);
    }
    static Reg set1_32(std::int32_t v) {
        return _mm256_set1_epi32(v);
    }
    static Reg add16(Reg a, Reg b) {
        return _mm256_add_epi16(a, b);
    }
    static Reg sub16(Reg a, Reg b) {
        return _mm256_sub_epi16(a, b);
    }
    static Reg add32(Reg a, Reg b) {
        return _mm256_add_epi32(a, b);
    }
    static Reg sub32(Reg a, Reg b) {
        return _mm256_sub_epi32(a, b);
    }
    static Reg madd16(Reg a, Reg b) {
        return _mm256_madd_epi16(a, b);
    }
    static Reg clip127(Reg v) {
        return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()),
                                _mm256_set1_epi16(127));
    }
    static Reg product7(Reg a, Reg b) {
        return _mm256_srli_epi16(_mm256_mullo_epi16(a, b), 7);
    }
    // Packing works within 128-bit halves; the permute restores input order.
    static Reg pack_u8(Reg low, Reg high) {
        return _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), _MM_SHUFFLE(3, 1, 2, 0));
    }
    static unsigned positive32(Reg v) {
        const Reg positive = _mm256_cmpgt_epi32(v, _mm256_setzero_si256());
        return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(positive)));
    }
    // Per 16-bit lane the sum of two unsigned bytes of x times two signed bytes of w, and acc plus
    // such sums widened in pairs to 32 bits: dot4 in two steps, so that a layer may add several
    // groups' 16-bit sums before it widens them. VNNI needs no such split.
    static constexpr bool kPairSums = !kVnni;
    static Reg pair_sums(Reg x, Reg w) {
        return _mm256_maddubs_epi16(x, w);
    }
    static Reg widen_add(Reg acc, Reg s) {
        return _mm256_add_epi32(acc, _mm256_madd_epi16(s, _mm256_set1_epi16(1)));
    }
    static Reg dot4(Reg acc, Reg x, Reg w) {
#if defined(__AVXVNNI__)
        return _mm256_dpbusd_avx_epi32(acc, x, w);
#else
        return widen_add(acc, pair_sums(x, w));
#endif
    }
};

}  // namespace simd
}  // namespace JQ_TIER_NS
}  // namespace jq
