#pragma once

#include <cstdint>

namespace jq {
inline namespace JQ_TIER_NS {

// Zobrist keys, filled by init_attack_tables from one splitmix64 stream in this order.
extern std::uint64_t zobrist_piece[32][90];  // piece code, square
extern std::uint64_t zobrist_side;           // black to move
extern std::uint64_t zobrist_pool[2][6][8];  // side, identity index, pool count

inline constexpr std::uint64_t ZOBRIST_SEED = 0x6A6965716931;

void fill_zobrist_keys();

}  // namespace JQ_TIER_NS
}  // namespace jq
