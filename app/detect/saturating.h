// Integer geometry on numbers from the interface and the recognition service: sums and products
// stop at the ends of the signed 64-bit range instead of wrapping, so a far-off rectangle reads
// as lying outside the frame. Where nothing overflows the results are the exact ones.
#pragma once

#include <cstdint>
#include <limits>

namespace tv {

inline constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

inline std::int64_t sat_add(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? kInt64Max : kInt64Min;
}

inline std::int64_t sat_sub(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    return b < 0 ? kInt64Max : kInt64Min;
}

inline std::int64_t saturate(__int128 value) {
    if (value > kInt64Max) return kInt64Max;
    if (value < kInt64Min) return kInt64Min;
    return std::int64_t(value);
}

inline std::int64_t sat_mul(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    return (a < 0) == (b < 0) ? kInt64Max : kInt64Min;
}

// ⌊k · size / n⌋ for 0 ≤ k ≤ n and size ≥ 0, exact for every size.
inline std::int64_t share_of(std::int64_t size, std::int64_t k, std::int64_t n) {
    return std::int64_t(static_cast<__int128>(size) * k / n);
}

// |a − b|, saturated.
inline std::int64_t sat_distance(std::int64_t a, std::int64_t b) {
    return a > b ? sat_sub(a, b) : sat_sub(b, a);
}

}  // namespace tv
