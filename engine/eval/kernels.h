#pragma once

// The evaluation's kernel set, chosen at compile time by the tier's instruction-set flags.

#include "engine/eval/kernels_simd.h"

#if defined(__AVX512BW__)
#include "engine/eval/kernels_avx512.h"
#elif defined(__AVX2__)
#include "engine/eval/kernels_avx2.h"
#else
#include "engine/eval/kernels_sse.h"
#endif

namespace jq {
inline namespace JQ_TIER_NS {
namespace simd {

#if defined(__AVX512BW__)
using Vec = Avx512;
#elif defined(__AVX2__)
using Vec = Avx2;
#elif defined(__SSSE3__)
using Vec = Ssse3;
#else
using Vec = Sse2;
#endif

}  // namespace simd
}  // namespace JQ_TIER_NS
}  // namespace jq
