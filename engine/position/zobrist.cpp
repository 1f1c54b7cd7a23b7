#include "engine/position/zobrist.h"

namespace jq {
inline namespace JQ_TIER_NS {

std::uint64_t zobrist_piece[32][90];
std::uint64_t zobrist_side;
std::uint64_t zobrist_pool[2][6][8];

namespace {

struct SplitMix64 {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = state += 0x9E3779B97F4A7C15;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }
};

}  // namespace

void fill_zobrist_keys() {
    SplitMix64 rng{ZOBRIST_SEED};
    for (auto& code : zobrist_piece) {
        for (auto& value : code) value = rng.next();
    }
    zobrist_side = rng.next();
    for (auto& side : zobrist_pool) {
        for (auto& identity : side) {
            for (auto& value : identity) value = rng.next();
        }
    }
}

}  // namespace JQ_TIER_NS
}  // namespace jq
