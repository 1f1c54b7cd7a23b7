#pragma once

// The transposition table shared by the threads of a searcher, without locks: every entry is
// two words, the key XOR the data and the data, so an entry torn by two writers fails its key
// test and counts as a miss.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/position/board.h"
#include "engine/search/params.h"
#include "engine/search/score.h"

namespace jq {
inline namespace JQ_TIER_NS {

// Data word: bits 0-15 move, 16-31 value (stored form), 32-47 static eval, 48-55 depth,
// 56-57 bound, 58-63 generation. An all-zero entry is empty.
struct TTEntry {
    std::atomic<std::uint64_t> check;  // key XOR data
    std::atomic<std::uint64_t> data;
};
static_assert(sizeof(TTEntry) == 16);

inline constexpr int BOUND_NONE = 0;
inline constexpr int BOUND_UPPER = 1;  // the value failed low
inline constexpr int BOUND_LOWER = 2;  // the value failed high
inline constexpr int BOUND_EXACT = 3;

// The table fields of a searcher; buckets of four entries, 64 bytes each.
struct TTable {
    TTEntry* entries = nullptr;
    std::uint64_t bucket_count = 0;  // a power of two, at least 1
    std::uint64_t entry_mask = 0;    // 4 * bucket_count - 1
    std::uint8_t generation = 0;     // 0..63, raised at the start of every search
    std::int32_t mt_ways = 0;        // TTWaysMT during a search with several threads, else 0
};

// A probe's copy of an entry: the key and the data word, unchanged by later writers.
struct TTData {
    std::uint64_t key;
    std::uint64_t data;
};

struct TTProbe {
    bool found;
    TTData entry;   // all zero on a miss
    TTEntry* slot;  // the hit, or on a miss the slot to replace
};

inline Move tt_move(std::uint64_t data) {
    return Move(data & 0xFFFF);
}
inline int tt_value(std::uint64_t data) {
    return std::int16_t(data >> 16);
}
inline int tt_eval(std::uint64_t data) {
    return std::int16_t(data >> 32);
}
inline int tt_depth(std::uint64_t data) {
    return std::uint8_t(data >> 48);
}
inline int tt_bound(std::uint64_t data) {
    return int(data >> 56) & 3;
}
inline int tt_generation(std::uint64_t data) {
    return int(data >> 58);
}

// Mate scores are stored relative to the storing node, `ply` plies from the root.
inline int value_to_tt(int v, int ply) {
    if (v == SCORE_NONE) return v;
    if (v >= SCORE_MATE_BOUND) return v + ply;
    if (v <= -SCORE_MATE_BOUND) return v - ply;
    return v;
}
inline int value_from_tt(int v, int ply) {
    if (v == SCORE_NONE) return v;
    if (v >= SCORE_MATE_BOUND) return v - ply;
    if (v <= -SCORE_MATE_BOUND) return v + ply;
    return v;
}

// Entries per key group: 4, 2 or 1 after the larger of TTWays and the table's mt_ways.
inline int tt_ways(const TTable& table) {
    const int t = std::max(TTWays, table.mt_ways);
    return t >= 4 ? 4 : t >= 2 ? 2 : 1;
}

inline TTProbe tt_probe(const TTable& table, std::uint64_t key) {
    const int ways = tt_ways(table);
    const std::uint64_t first = key & table.entry_mask & ~std::uint64_t(ways - 1);
    TTEntry* group = table.entries + first;
    std::uint64_t seen[4];
    for (int i = 0; i < ways; ++i) {
        const std::uint64_t data = group[i].data.load(std::memory_order_relaxed);
        const std::uint64_t check = group[i].check.load(std::memory_order_relaxed);
        if ((check ^ data) == key && tt_bound(data) != BOUND_NONE)
            return {true, {key, data}, group + i};
        seen[i] = data;
    }
    if (ways == 1) return {false, {0, 0}, group};
    // The victim: the first empty slot, else the one of least worth, the earlier on a tie.
    TTEntry* victim = group;
    int least = 0;
    for (int i = 0; i < ways; ++i) {
        if (tt_bound(seen[i]) == BOUND_NONE) return {false, {0, 0}, group + i};
        const int age = (table.generation - tt_generation(seen[i])) & 63;
        const int worth = tt_depth(seen[i]) - 8 * age;
        if (i == 0 || worth < least) victim = group + i, least = worth;
    }
    return {false, {0, 0}, victim};
}

// Writes one entry into a slot that tt_probe gave for `key` in the same node. A shallower
// non-exact result of the current generation leaves a deeper entry of the same key alone, and a
// store without a move keeps the stored one.
inline void tt_store(std::uint8_t generation, TTEntry* slot, std::uint64_t key, int value,
                     int bound, int depth, Move move, int static_eval) {
    const std::uint64_t old = slot->data.load(std::memory_order_relaxed);
    if ((slot->check.load(std::memory_order_relaxed) ^ old) == key) {
        if (depth + 2 < tt_depth(old) && bound != BOUND_EXACT &&
            tt_generation(old) == (generation & 63))
            return;
        if (move == MOVE_NONE) move = tt_move(old);
    }
    const std::uint64_t data = std::uint64_t(move & 0x3FFF) |
                               std::uint64_t(std::uint16_t(value)) << 16 |
                               std::uint64_t(std::uint16_t(static_eval)) << 32 |
                               std::uint64_t(std::clamp(depth, 0, 255)) << 48 |
                               std::uint64_t((bound & 3) | (generation & 63) << 2) << 56;
    slot->data.store(data, std::memory_order_relaxed);
    slot->check.store(key ^ data, std::memory_order_relaxed);
}

// Brings the bucket of `key` towards the cache before its position is searched.
inline void tt_prefetch(const TTable& table, std::uint64_t key) {
    __builtin_prefetch(table.entries + (key & table.entry_mask & ~std::uint64_t(3)));
}

// The memory of a table for a hash size in MB: the largest power of two of buckets that fits
// (1 bucket for sizes under 32 bytes), and the request that holds them.
struct TTSize {
    std::uint64_t buckets;
    std::uint64_t bytes;      // the request, a multiple of the alignment
    std::uint64_t alignment;  // 2 MiB above 524,287 bytes of buckets, else 64
};
TTSize tt_size(std::uint64_t megabytes);

// Zeroed entries for `size`, or null when the memory is refused. Release with tt_release.
TTEntry* tt_allocate(const TTSize& size);
void tt_release(TTEntry* entries);

// Zeroes every entry of the table.
void tt_zero(TTable& table);

}  // namespace JQ_TIER_NS
}  // namespace jq
