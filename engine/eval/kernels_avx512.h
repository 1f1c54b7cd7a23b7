#pragma once

// 512-bit registers (AVX-512 BW); with AVX-512 VNNI the byte dot product is one instruction.

#include <immintrin.h>

#include <cstdint>

namespace jq {
inline namespace JQ_TIER_NS {
namespace simd {

struct Avx512 {
    using Reg = __m512i;
    static constexpr int kBytes = 64;
    static constexpr bool kWidenedWeights = false;
#if defined(__AVX512VNNI__)
    static constexpr const char* kName = "vnni512";
    static constexpr bool kVnni = true;
#else
    static constexpr const char* kName = "avx512";
    static constexpr bool kVnni = false;
#endif

    static Reg load(const void* p) {
        return _mm512_loadu_si512(p);
    }
    static void store(void* p, Reg v) {
        _mm512_storeu_si512(p, v);
    }
    static Reg set1_32(std::int32_t v) {
        return _mm512_set1_epi32(v);
    }
    static Reg add16(Reg a, Reg b) {
        return _mm512_add_epi16(a, b);
    }
    static Reg sub16(Reg a, Reg b) {
        return _mm512_sub_epi16(a, b);
    }
    static Reg add32(Reg a, Reg b) {
        return _mm512_add_epi32(a, b);
    }
    static Reg sub32(Reg a, Reg b) {
        return _mm512_sub_epi32(a, b);
    }
    static Reg madd16(Reg a, Reg b) {
        return _mm512_madd_epi16(a, b);
    }
    static Reg clip127(Reg v) {
        return _mm512_min_epi16(_mm512_max_epi16(v, _mm512_setzero_si512()),
                                _mm512_set1_epi16(127));
    }
    static Reg product7(Reg a, Reg b) {
        return _mm512_srli_epi16(_mm512_mullo_epi16(a, b), 7);
    }
    // Packing works within 128-bit quarters; the permute restores input order.
    static Reg pack_u8(Reg low, Reg high) {
        // The zero-masking form: gcc 12 warns about the undefined source of the plain one.
        return _mm512_maskz_permutexvar_epi64(0xFF, _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7),
                                              _mm512_packus_epi16(low, high));
    }
    static unsigned positive32(Reg v) {
        return _mm512_cmpgt_epi32_mask(v, _mm512_setzero_si512());
    }
    static constexpr bool kPairSums = !kVnni;  // as Avx2's
    static Reg pair_sums(Reg x, Reg w) {
        return _mm512_maddubs_epi16(x, w);
    }
    static Reg widen_add(Reg acc, Reg s) {
        return _mm512_add_epi32(acc, _mm512_madd_epi16(s, _mm512_set1_epi16(1)));
    }
    static Reg dot4(Reg acc, Reg x, Reg w) {
#if defined(__AVX512VNNI__)
        return _mm512_dpbusd_epi32(acc, x, w);
#else
        return widen_add(acc, pair_sums(x, w));
#endif
    }
};

}  // namespace simd
}  // namespace JQ_TIER_NS
}  // namespace jq
