#pragma once

// The vector kernels, written once over a register type V (kernels_sse.h, kernels_avx2.h,
// kernels_avx512.h) and bit-identical to kernels_reference.h. Vectors are read and written
// unaligned; widths are multiples of 128 lanes and output counts multiples of 16.

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace jq {
inline namespace JQ_TIER_NS {
namespace simd {

// For every 8-bit mask, the positions of its set bits, ascending, padded with zeros.
inline constexpr auto kSetBits = [] {
    std::array<std::array<std::uint16_t, 8>, 256> table{};
    for (int m = 0; m < 256; ++m)
        for (int b = 0, n = 0; b < 8; ++b)
            if (m >> b & 1) table[m][n++] = std::uint16_t(b);
    return table;
}();

// Appends base + b for every set bit b of an 8-bit mask, base in every 16-bit lane. Writes eight
// entries at nz + n.
inline int append_set_bits(std::uint16_t* nz, int n, __m128i base, unsigned mask) {
    const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSetBits[mask].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(nz + n), _mm_add_epi16(lanes, base));
    return n + __builtin_popcount(mask);
}

template <class V>
void accumulate(std::int16_t* dst, const std::int16_t* src, const std::int16_t* rows, int width,
                const std::uint16_t* add, int n_add, const std::uint16_t* sub, int n_sub) {
    constexpr int kLanes = V::kBytes / 2;
    constexpr int kRegs = 128 / kLanes;  // one chunk of 128 lanes stays in registers
    for (int c = 0; c < width; c += 128) {
        typename V::Reg r[kRegs];
        for (int i = 0; i < kRegs; ++i) r[i] = V::load(src + c + i * kLanes);
        for (int k = 0; k < n_add; ++k) {
            const std::int16_t* row = rows + std::size_t(add[k]) * width + c;
            for (int i = 0; i < kRegs; ++i) r[i] = V::add16(r[i], V::load(row + i * kLanes));
        }
        for (int k = 0; k < n_sub; ++k) {
            const std::int16_t* row = rows + std::size_t(sub[k]) * width + c;
            for (int i = 0; i < kRegs; ++i) r[i] = V::sub16(r[i], V::load(row + i * kLanes));
        }
        for (int i = 0; i < kRegs; ++i) V::store(dst + c + i * kLanes, r[i]);
    }
}

// The same over rows of 16 signed 32-bit values, wrapping.
template <class V>
void accumulate_psqt(std::int32_t* dst, const std::int32_t* src, const std::int32_t* rows,
                     const std::uint16_t* add, int n_add, const std::uint16_t* sub, int n_sub) {
    constexpr int kLanes = V::kBytes / 4;
    constexpr int kRegs = 16 / kLanes;
    typename V::Reg r[kRegs];
    for (int i = 0; i < kRegs; ++i) r[i] = V::load(src + i * kLanes);
    for (int k = 0; k < n_add; ++k) {
        const std::int32_t* row = rows + std::size_t(add[k]) * 16;
        for (int i = 0; i < kRegs; ++i) r[i] = V::add32(r[i], V::load(row + i * kLanes));
    }
    for (int k = 0; k < n_sub; ++k) {
        const std::int32_t* row = rows + std::size_t(sub[k]) * 16;
        for (int i = 0; i < kRegs; ++i) r[i] = V::sub32(r[i], V::load(row + i * kLanes));
    }
    for (int i = 0; i < kRegs; ++i) V::store(dst + i * kLanes, r[i]);
}

template <class V>
int transform(const std::int16_t* us, const std::int16_t* them, int width, std::uint8_t* x,
              std::uint16_t* nz) {
    constexpr int kLanes = V::kBytes / 2;
    const int h = width / 2;
    int n = 0;
    // The first group of the next eight, counted in vector lanes rather than rebuilt each time.
    constexpr int kStep = V::kBytes / 4 < 8 ? V::kBytes / 4 : 8;
    __m128i base = _mm_setzero_si128();
    const __m128i step = _mm_set1_epi16(kStep);
    for (int half = 0; half < 2; ++half) {
        const std::int16_t* v = half ? them : us;
        std::uint8_t* out = x + half * h;
        for (int j = 0; j < h; j += V::kBytes) {
            const auto p0 = V::product7(V::clip127(V::load(v + j)), V::clip127(V::load(v + h + j)));
            const auto p1 = V::product7(V::clip127(V::load(v + j + kLanes)),
                                        V::clip127(V::load(v + h + j + kLanes)));
            const auto bytes = V::pack_u8(p0, p1);
            V::store(out + j, bytes);
            const unsigned mask = V::positive32(bytes);
            for (int s = 0; s < V::kBytes / 4; s += kStep) {
                n = append_set_bits(nz, n, base, mask >> s & 0xFF);
                base = _mm_add_epi16(base, step);
            }
        }
    }
    return n;
}

template <class V>
typename V::Reg broadcast_group(const std::uint8_t* x, std::size_t g) {
    std::int32_t four;
    std::memcpy(&four, x + 4 * g, 4);
    return V::set1_32(four);
}

// A layer's N 32-bit sums as the registers that hold them.
template <class V, int N>
struct Sums {
    static constexpr int kRegs = N * 4 / V::kBytes;
    typename V::Reg regs[kRegs];
    typename V::Reg& operator[](int i) { return regs[i]; }
    const typename V::Reg& operator[](int i) const { return regs[i]; }
};

template <class V, int N>
void store_sums(const Sums<V, N>& acc, std::int32_t* y) {
    for (int i = 0; i < Sums<V, N>::kRegs; ++i) V::store(y + i * V::kBytes / 4, acc[i]);
}

// bias + the contributions of the listed input groups; add_group(acc, g) adds group g's share to
// each register. Small layers spread the groups over several register sets so that a
// multiply-add need not wait for the previous group's.
template <class V, int N, class AddGroup>
Sums<V, N> affine_groups(const std::uint16_t* groups, int n_groups, const std::int32_t* bias,
                         AddGroup add_group) {
    constexpr int kRegs = N * 4 / V::kBytes;
    constexpr int kChains = kRegs >= 4 ? 1 : 4 / kRegs;
    typename V::Reg acc[kChains][kRegs];
    for (int i = 0; i < kRegs; ++i) {
        acc[0][i] = V::load(bias + i * V::kBytes / 4);
        for (int c = 1; c < kChains; ++c) acc[c][i] = V::set1_32(0);
    }
    int k = 0;
    for (; k + kChains <= n_groups; k += kChains)
        for (int c = 0; c < kChains; ++c) add_group(acc[c], groups[k + c]);
    for (; k < n_groups; ++k) add_group(acc[0], groups[k]);
    Sums<V, N> sums;
    for (int i = 0; i < kRegs; ++i) {
        for (int c = 1; c < kChains; ++c) acc[0][i] = V::add32(acc[0][i], acc[c][i]);
        sums[i] = acc[0][i];
    }
    return sums;
}

// Calls f with the output count (16, 32 or 64) as a compile-time constant.
template <class F>
void with_outputs(int outputs, F f) {
    switch (outputs) {
        case 16:
            return f(std::integral_constant<int, 16>{});
        case 32:
            return f(std::integral_constant<int, 32>{});
        default:
            return f(std::integral_constant<int, 64>{});
    }
}

// The same as affine_groups with byte weights, the 16-bit pair sums of S groups at a time added
// before they are widened: one widening per S groups instead of one per group.
template <class V, int N, int S>
Sums<V, N> affine_summed(const std::uint8_t* x, const std::uint16_t* groups, int n_groups,
                         const std::int8_t* w, const std::int32_t* bias) {
    using Reg = typename V::Reg;
    constexpr int kRegs = N * 4 / V::kBytes;
    Sums<V, N> acc;
    for (int i = 0; i < kRegs; ++i) acc[i] = V::load(bias + i * V::kBytes / 4);
    auto add_groups = [&](const std::uint16_t* listed, int count) {
        auto group_sums = [&](std::size_t g, auto add) {
            const Reg in = broadcast_group<V>(x, g);
            const std::int8_t* block = w + g * 4 * N;
            for (int i = 0; i < kRegs; ++i)
                add(i, V::pair_sums(in, V::load(block + i * V::kBytes)));
        };
        Reg sums[kRegs];
        group_sums(listed[0], [&](int i, Reg p) { sums[i] = p; });
        for (int j = 1; j < count; ++j)
            group_sums(listed[j], [&](int i, Reg p) { sums[i] = V::add16(sums[i], p); });
        for (int i = 0; i < kRegs; ++i) acc[i] = V::widen_add(acc[i], sums[i]);
    };
    int k = 0;
    for (; k + S <= n_groups; k += S) add_groups(groups + k, S);
    if (k < n_groups) add_groups(groups + k, n_groups - k);
    return acc;
}

// bias + W x over the listed groups of N outputs. Where the byte products pass through 16-bit
// pair sums, those of up to `sums` groups (2 or 4) are added before widening: exact when no sum of
// that many can leave 16 bits for inputs up to 127, as a fast head's sum factor guarantees.
template <class V, int N>
Sums<V, N> affine_sums(const std::uint8_t* x, const std::uint16_t* groups, int n_groups,
                       const std::int8_t* w, const std::int32_t* bias, int sums = 1) {
    if constexpr (V::kPairSums) {
        if (sums >= 4) return affine_summed<V, N, 4>(x, groups, n_groups, w, bias);
        if (sums == 2) return affine_summed<V, N, 2>(x, groups, n_groups, w, bias);
    }
    return affine_groups<V, N>(groups, n_groups, bias, [&](typename V::Reg* acc, std::size_t g) {
        const auto in = broadcast_group<V>(x, g);
        const std::int8_t* block = w + g * 4 * N;
        for (int i = 0; i < N * 4 / V::kBytes; ++i)
            acc[i] = V::dot4(acc[i], in, V::load(block + i * V::kBytes));
    });
}

// The same from the widened 16-bit weight pairs.
template <class V, int N>
Sums<V, N> affine16_sums(const std::uint8_t* x, const std::uint16_t* groups, int n_groups,
                         const std::int16_t* w, const std::int32_t* bias) {
    return affine_groups<V, N>(groups, n_groups, bias, [&](typename V::Reg* acc, std::size_t g) {
        const std::uint8_t* in = x + 4 * g;
        const auto low = V::set1_32(in[0] | in[1] << 16);
        const auto high = V::set1_32(in[2] | in[3] << 16);
        const std::int16_t* block = w + g * 4 * N;
        for (int i = 0; i < N * 4 / V::kBytes; ++i) {
            acc[i] = V::add32(acc[i], V::madd16(low, V::load(block + i * V::kBytes / 2)));
            acc[i] = V::add32(acc[i], V::madd16(high, V::load(block + 2 * N + i * V::kBytes / 2)));
        }
    });
}

// y = bias + W x over the listed groups, `outputs` of them.
template <class V>
void affine(const std::uint8_t* x, const std::uint16_t* groups, int n_groups, const std::int8_t* w,
            int outputs, const std::int32_t* bias, std::int32_t* y, int sums = 1) {
    with_outputs(outputs, [&](auto n) {
        store_sums<V, n()>(affine_sums<V, n()>(x, groups, n_groups, w, bias, sums), y);
    });
}

template <class V>
void affine16(const std::uint8_t* x, const std::uint16_t* groups, int n_groups,
              const std::int16_t* w, int outputs, const std::int32_t* bias, std::int32_t* y) {
    with_outputs(outputs, [&](auto n) {
        store_sums<V, n()>(affine16_sums<V, n()>(x, groups, n_groups, w, bias), y);
    });
}

}  // namespace simd
}  // namespace JQ_TIER_NS
}  // namespace jq
