#pragma once

// The adaptive binary range decoder of the "JQQNNZ01" net container and its integer models.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace jq {
inline namespace JQ_TIER_NS {

// Two adaptive estimates (fast and slow) of the probability that the next bit is 0, in 1/65536.
struct BitModel {
    std::uint16_t p_fast = 32768;
    std::uint16_t p_slow = 32768;
    std::uint8_t count = 0;
};

class RangeDecoder {
  public:
    // Starts on `size` bytes; missing bytes past the end read as zero.
    RangeDecoder(const std::uint8_t* data, std::size_t size) : next_(data), end_(data + size) {
        for (int i = 0; i < 5; ++i) code_ = code_ << 8 | next_byte();
    }

    int decode_bit(BitModel& m) {
        std::uint32_t q = std::clamp<std::uint32_t>((m.p_fast + m.p_slow) >> 6, 31, 2017);
        std::uint32_t bound = q * (range_ >> 11);
        int n = m.count;
        int s1 = std::min(n + 1, 5), s2 = std::min(n + 1, 8);
        m.count = std::uint8_t(std::min(n + 1, 255));
        int bit;
        if (code_ < bound) {
            bit = 0;
            range_ = bound;
            m.p_fast = std::uint16_t(m.p_fast + ((65536 - m.p_fast) >> s1));
            m.p_slow = std::uint16_t(m.p_slow + ((65536 - m.p_slow) >> s2));
        } else {
            bit = 1;
            code_ -= bound;
            range_ -= bound;
            m.p_fast = std::uint16_t(m.p_fast - (m.p_fast >> s1));
            m.p_slow = std::uint16_t(m.p_slow - (m.p_slow >> s2));
        }
        while (range_ < (1u << 24)) {
            range_ <<= 8;
            code_ = code_ << 8 | next_byte();
        }
        return bit;
    }

  private:
    std::uint32_t next_byte() { return next_ < end_ ? *next_++ : 0; }

    const std::uint8_t* next_;
    const std::uint8_t* end_;
    std::uint32_t range_ = 0xFFFFFFFFu;
    std::uint32_t code_ = 0;
};

// The bit models of one signed-integer context: zero flag, sign by context, a unary bit-length
// code, and the bits below the leading one of the magnitude.
struct IntegerModel {
    static constexpr int kSlots = 1192;
    static constexpr int zero = 0;
    static constexpr int sign(int s) { return 1 + s; }
    static constexpr int unary(int i) { return 4 + i; }
    static constexpr int top(int k, int a) { return 37 + 3 * k + a; }
    static constexpr int low(int k, int e) { return 136 + 32 * k + e; }

    BitModel slots[kSlots];
};

// One signed integer with sign context s (0, 1 or 2).
inline std::int64_t decode_int_sel(RangeDecoder& rc, IntegerModel& m, int s) {
    if (!rc.decode_bit(m.slots[IntegerModel::zero])) return 0;
    bool negative = rc.decode_bit(m.slots[IntegerModel::sign(s)]);
    int k = 0;
    while (k < 32 && rc.decode_bit(m.slots[IntegerModel::unary(k)])) ++k;
    std::uint64_t magnitude = 1;
    if (k > 0) {
        int first = rc.decode_bit(m.slots[IntegerModel::top(k, 0)]);
        magnitude = 2 * magnitude + first;
        if (k >= 2)
            magnitude = 2 * magnitude + rc.decode_bit(m.slots[IntegerModel::top(k, 1 + first)]);
        for (int e = k - 3; e >= 0; --e)
            magnitude = 2 * magnitude + rc.decode_bit(m.slots[IntegerModel::low(k, e)]);
    }
    return negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
}

inline std::int64_t decode_int(RangeDecoder& rc, IntegerModel& m) {
    return decode_int_sel(rc, m, 0);
}

// The number of bits needed to write v (0 for 0).
inline int bit_length(std::uint64_t v) {
    return std::bit_width(v);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
