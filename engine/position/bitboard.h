#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace jq {
inline namespace JQ_TIER_NS {

// A set of board squares: bit s of `lo` is square s for s < 64, bit s - 64 of `hi` for s >= 64.
struct Bitboard {
    std::uint64_t lo;
    std::uint64_t hi;

    constexpr bool any() const { return (lo | hi) != 0; }
    constexpr bool empty() const { return (lo | hi) == 0; }
    constexpr bool test(int sq) const { return sq < 64 ? (lo >> sq) & 1 : (hi >> (sq - 64)) & 1; }
    constexpr void set(int sq) {
        if (sq < 64) {
            lo |= std::uint64_t{1} << sq;
        } else {
            hi |= std::uint64_t{1} << (sq - 64);
        }
    }
    constexpr void reset(int sq) {
        if (sq < 64) {
            lo &= ~(std::uint64_t{1} << sq);
        } else {
            hi &= ~(std::uint64_t{1} << (sq - 64));
        }
    }
    constexpr int popcount() const { return std::popcount(lo) + std::popcount(hi); }
    // Lowest and highest square of a non-empty set.
    constexpr int lsb() const { return lo ? std::countr_zero(lo) : 64 + std::countr_zero(hi); }
    constexpr int msb() const {
        return hi ? 127 - std::countl_zero(hi) : 63 - std::countl_zero(lo);
    }
    constexpr int pop_lsb() {
        int sq = lsb();
        if (lo) {
            lo &= lo - 1;
        } else {
            hi &= hi - 1;
        }
        return sq;
    }

    constexpr Bitboard operator&(Bitboard b) const { return {lo & b.lo, hi & b.hi}; }
    constexpr Bitboard operator|(Bitboard b) const { return {lo | b.lo, hi | b.hi}; }
    constexpr Bitboard operator^(Bitboard b) const { return {lo ^ b.lo, hi ^ b.hi}; }
    // Complement within the 128 bits; intersect with a board set before enumerating it.
    constexpr Bitboard operator~() const { return {~lo, ~hi}; }
    constexpr Bitboard& operator&=(Bitboard b) { return *this = *this & b; }
    constexpr Bitboard& operator|=(Bitboard b) { return *this = *this | b; }
    constexpr Bitboard& operator^=(Bitboard b) { return *this = *this ^ b; }
    constexpr bool operator==(const Bitboard&) const = default;
};

inline constexpr std::array<Bitboard, 90> square_bit = [] {
    std::array<Bitboard, 90> bits{};
    for (int sq = 0; sq < 90; ++sq) bits[sq].set(sq);
    return bits;
}();

inline constexpr Bitboard ALL_SQUARES = {~std::uint64_t{0}, (std::uint64_t{1} << 26) - 1};

}  // namespace JQ_TIER_NS
}  // namespace jq
