#pragma once

// The plain scalar form of the evaluation's hot loops: the definition that every vector kernel set
// must match bit for bit (the tests compare them on random data).

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace jq {
inline namespace JQ_TIER_NS {
namespace ref {

// dst = src + the rows listed in `add` - those listed in `sub` over `width` lanes, wrapping in 16
// bits; row r is rows[r * width, (r + 1) * width). dst may be src.
inline void accumulate(std::int16_t* dst, const std::int16_t* src, const std::int16_t* rows,
                       int width, const std::uint16_t* add, int n_add, const std::uint16_t* sub,
                       int n_sub) {
    for (int i = 0; i < width; ++i) {
        int v = src[i];
        for (int k = 0; k < n_add; ++k) v += rows[std::size_t(add[k]) * width + i];
        for (int k = 0; k < n_sub; ++k) v -= rows[std::size_t(sub[k]) * width + i];
        dst[i] = std::int16_t(v);
    }
}

// Wrapping 32-bit sums of rows of 16, as the PSQT weights are.
inline void accumulate_psqt(std::int32_t* dst, const std::int32_t* src, const std::int32_t* rows,
                            const std::uint16_t* add, int n_add, const std::uint16_t* sub,
                            int n_sub) {
    for (int i = 0; i < 16; ++i) {
        std::uint32_t v = std::uint32_t(src[i]);
        for (int k = 0; k < n_add; ++k) v += std::uint32_t(rows[std::size_t(add[k]) * 16 + i]);
        for (int k = 0; k < n_sub; ++k) v -= std::uint32_t(rows[std::size_t(sub[k]) * 16 + i]);
        dst[i] = std::int32_t(v);
    }
}

inline int clip127(int v) {
    return std::clamp(v, 0, 127);
}

// The pairwise product of each perspective's two halves, clipped to 0..127 first: x[0, width / 2)
// from `us`, x[width / 2, width) from `them`. Lists in `nz` the indices of the groups of four x
// that are not all zero and returns their number.
inline int transform(const std::int16_t* us, const std::int16_t* them, int width, std::uint8_t* x,
                     std::uint16_t* nz) {
    const int h = width / 2;
    for (int j = 0; j < h; ++j) {
        x[j] = std::uint8_t(clip127(us[j]) * clip127(us[h + j]) >> 7);
        x[h + j] = std::uint8_t(clip127(them[j]) * clip127(them[h + j]) >> 7);
    }
    int n = 0;
    for (int g = 0; g < width / 4; ++g)
        if (x[4 * g] | x[4 * g + 1] | x[4 * g + 2] | x[4 * g + 3]) nz[n++] = std::uint16_t(g);
    return n;
}

// y = bias + W x over the listed input groups; `w` holds `outputs` rows in groups of four inputs
// (input j to output o at j / 4 * 4 * outputs + 4 * o + j % 4).
inline void affine(const std::uint8_t* x, const std::uint16_t* groups, int n_groups,
                   const std::int8_t* w, int outputs, const std::int32_t* bias, std::int32_t* y) {
    std::copy_n(bias, outputs, y);
    for (int k = 0; k < n_groups; ++k) {
        const int g = groups[k];
        const std::int8_t* block = w + g * 4 * outputs;
        for (int o = 0; o < outputs; ++o)
            for (int t = 0; t < 4; ++t) y[o] += x[4 * g + t] * block[4 * o + t];
    }
}

// The same with the weights widened and paired: per group, for each output the pair of inputs
// 4g and 4g + 1, then for each output the pair of inputs 4g + 2 and 4g + 3.
inline void affine16(const std::uint8_t* x, const std::uint16_t* groups, int n_groups,
                     const std::int16_t* w, int outputs, const std::int32_t* bias,
                     std::int32_t* y) {
    std::copy_n(bias, outputs, y);
    for (int k = 0; k < n_groups; ++k) {
        const int g = groups[k];
        const std::int16_t* low = w + g * 4 * outputs;
        const std::int16_t* high = low + 2 * outputs;
        const std::uint8_t* in = x + 4 * g;
        for (int o = 0; o < outputs; ++o)
            y[o] += in[0] * low[2 * o] + in[1] * low[2 * o + 1] + in[2] * high[2 * o] +
                    in[3] * high[2 * o + 1];
    }
}

}  // namespace ref
}  // namespace JQ_TIER_NS
}  // namespace jq
