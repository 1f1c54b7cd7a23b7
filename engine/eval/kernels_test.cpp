// Every vector kernel set compiled into this tier against the scalar reference, on seeded random
// data that reaches the clipping bounds, 16-bit wrap-around and all-zero input groups.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/eval/kernels.h"
#include "engine/eval/kernels_reference.h"
#include "engine/eval/kernels_sse.h"
#if defined(__AVX2__)
#include "engine/eval/kernels_avx2.h"
#endif
#if defined(__AVX512BW__)
#include "engine/eval/kernels_avx512.h"
#endif

namespace jq {
namespace {

template <class V>
class KernelSet : public ::testing::Test {};

using Sets = ::testing::Types<simd::Sse2
#if defined(__SSSE3__)
                              ,
                              simd::Ssse3
#endif
#if defined(__AVX2__)
                              ,
                              simd::Avx2
#endif
#if defined(__AVX512BW__)
                              ,
                              simd::Avx512
#endif
                              >;

struct SetName {
    template <class V>
    static std::string GetName(int) {
        return V::kName;
    }
};
TYPED_TEST_SUITE(KernelSet, Sets, SetName);

template <class T>
std::vector<T> random_values(std::mt19937& rng, std::size_t n, int lo, int hi) {
    std::uniform_int_distribution<int> d(lo, hi);
    std::vector<T> v(n);
    for (auto& e : v) e = T(d(rng));
    return v;
}

TYPED_TEST(KernelSet, AccumulateWrapsLikeTheReference) {
    std::mt19937 rng(11);
    for (int width : {128, 256, 384, 512, 1024})
        for (auto [n_add, n_sub] : {std::pair{0, 0}, {1, 1}, {1, 3}, {0, 5}, {40, 22}}) {
            constexpr int kRows = 70;
            auto src = random_values<std::int16_t>(rng, width, -32768, 32767);
            const auto rows = random_values<std::int16_t>(rng, kRows * width, -32768, 32767);
            // Row numbers may repeat, as an added and a removed row may be the same.
            const auto listed = random_values<std::uint16_t>(rng, n_add + n_sub, 0, kRows - 1);
            const std::uint16_t *add = listed.data(), *sub = add + n_add;
            std::vector<std::int16_t> want(width), got(width);
            ref::accumulate(want.data(), src.data(), rows.data(), width, add, n_add, sub, n_sub);
            simd::accumulate<TypeParam>(got.data(), src.data(), rows.data(), width, add, n_add, sub,
                                        n_sub);
            ASSERT_EQ(want, got) << width << " " << n_add << " " << n_sub;
            simd::accumulate<TypeParam>(src.data(), src.data(), rows.data(), width, add, n_add, sub,
                                        n_sub);
            ASSERT_EQ(want, src) << "in place";
        }
}

TYPED_TEST(KernelSet, PsqtSumsWrapLikeTheReference) {
    std::mt19937 rng(13);
    for (auto [n_add, n_sub] : {std::pair{0, 0}, {1, 1}, {1, 3}, {0, 5}, {40, 22}}) {
        constexpr int kRows = 70;
        const std::int32_t lo = INT32_MIN, hi = INT32_MAX;
        auto src = random_values<std::int32_t>(rng, 16, lo, hi);
        const auto rows = random_values<std::int32_t>(rng, kRows * 16, lo, hi);
        const auto listed = random_values<std::uint16_t>(rng, n_add + n_sub, 0, kRows - 1);
        const std::uint16_t *add = listed.data(), *sub = add + n_add;
        std::vector<std::int32_t> want(16), got(16);
        ref::accumulate_psqt(want.data(), src.data(), rows.data(), add, n_add, sub, n_sub);
        simd::accumulate_psqt<TypeParam>(got.data(), src.data(), rows.data(), add, n_add, sub,
                                         n_sub);
        ASSERT_EQ(want, got) << n_add << " " << n_sub;
        simd::accumulate_psqt<TypeParam>(src.data(), src.data(), rows.data(), add, n_add, sub,
                                         n_sub);
        ASSERT_EQ(want, src) << "in place";
    }
}

TYPED_TEST(KernelSet, TransformAndNonZeroGroupsMatchTheReference) {
    std::mt19937 rng(12);
    for (int width : {128, 256, 512, 1024})
        for (int zero_share : {0, 50, 90, 100}) {
            auto us = random_values<std::int16_t>(rng, width, -300, 300);
            auto them = random_values<std::int16_t>(rng, width, -32768, 32767);
            std::uniform_int_distribution<int> pct(0, 99);
            for (auto* v : {&us, &them})
                for (auto& e : *v)
                    if (pct(rng) < zero_share) e = std::int16_t(-pct(rng));
            std::vector<std::uint8_t> want(width), got(width);
            std::vector<std::uint16_t> want_nz(width / 4 + 8), got_nz(width / 4 + 8);
            const int n =
                ref::transform(us.data(), them.data(), width, want.data(), want_nz.data());
            const int m = simd::transform<TypeParam>(us.data(), them.data(), width, got.data(),
                                                     got_nz.data());
            ASSERT_EQ(want, got) << width << " " << zero_share;
            ASSERT_EQ(n, m);
            want_nz.resize(n);
            got_nz.resize(m);
            ASSERT_EQ(want_nz, got_nz);
        }
}

TEST(Kernels, ClippedProductBounds) {
    // (200, 200) clips to 127 x 127 >> 7 = 126; a negative half gives 0.
    std::vector<std::int16_t> us(128, 0), them(128, 0);
    us[0] = 200, us[64] = 200, us[1] = -5, us[65] = 100, us[2] = 127, us[66] = 1;
    std::uint8_t x[128];
    std::uint16_t nz[40];
    ASSERT_EQ(simd::transform<simd::Vec>(us.data(), them.data(), 128, x, nz), 1);
    EXPECT_EQ(x[0], 126);
    EXPECT_EQ(x[1], 0);
    EXPECT_EQ(x[2], 0);
    EXPECT_EQ(nz[0], 0);
}

// Random layers of every output count over sparse and dense group lists, with 8-bit weights or
// with the widened 16-bit pairs, and dense layers of inputs 127 with every weight at one bound,
// where the sums are largest. The 8-bit kernel may add the 16-bit pair sums of `sums` groups
// while the weights are small enough: |w| up to 64 for two, 32 for four (127 x 64 x 4 = 32512).
template <class V, class Weight>
void check_affine(int sums, int w_lo, int w_hi) {
    struct Fill {
        int density, x_lo, w_lo, w_hi;
    };
    const Fill fills[] = {{0, 0, w_lo, w_hi},   {10, 0, w_lo, w_hi},    {60, 0, w_lo, w_hi},
                          {100, 0, w_lo, w_hi}, {100, 127, w_lo, w_lo}, {100, 127, w_hi, w_hi}};
    std::mt19937 rng(13 + sums);
    for (int outputs : {16, 32, 64})
        for (int inputs : {32, 64, 128, 512, 1024})
            for (const Fill& fill : fills) {
                const auto x = random_values<std::uint8_t>(rng, inputs, fill.x_lo, 127);
                const auto w = random_values<Weight>(rng, inputs * outputs, fill.w_lo, fill.w_hi);
                const auto bias = random_values<std::int32_t>(rng, outputs, -1 << 20, 1 << 20);
                std::vector<std::uint16_t> groups;
                std::uniform_int_distribution<int> pct(0, 99);
                for (int g = 0; g < inputs / 4; ++g)
                    if (pct(rng) < fill.density) groups.push_back(std::uint16_t(g));
                const int n = int(groups.size());
                std::vector<std::int32_t> want(outputs), got(outputs);
                if constexpr (sizeof(Weight) == 1) {
                    ref::affine(x.data(), groups.data(), n, w.data(), outputs, bias.data(),
                                want.data());
                    simd::affine<V>(x.data(), groups.data(), n, w.data(), outputs, bias.data(),
                                    got.data(), sums);
                } else {
                    ref::affine16(x.data(), groups.data(), n, w.data(), outputs, bias.data(),
                                  want.data());
                    simd::affine16<V>(x.data(), groups.data(), n, w.data(), outputs, bias.data(),
                                      got.data());
                }
                ASSERT_EQ(want, got) << outputs << " " << inputs << " " << fill.density << " "
                                     << fill.x_lo << " sums " << sums;
            }
}

TYPED_TEST(KernelSet, AffineMatchesTheReference) {
    check_affine<TypeParam, std::int8_t>(1, -128, 127);
    check_affine<TypeParam, std::int8_t>(2, -64, 64);
    check_affine<TypeParam, std::int8_t>(4, -32, 32);
}

TYPED_TEST(KernelSet, WidenedAffineMatchesTheReference) {
    check_affine<TypeParam, std::int16_t>(1, -128, 127);
}

}  // namespace
}  // namespace jq
