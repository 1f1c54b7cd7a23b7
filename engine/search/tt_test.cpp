#include "engine/search/tt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace jq {
namespace {

TEST(TableSize, IsAPureFunctionOfTheHashSize) {
    const struct {
        std::uint64_t megabytes, buckets, bytes, alignment;
    } cases[] = {
        {0, 1, 64, 64},
        {1, 16384, 2 << 20, 2 << 20},
        {64, 1048576, 64ull << 20, 2 << 20},
        {16384, 268435456, 16384ull << 20, 2 << 20},
        {3, 32768, 2 << 20, 2 << 20},                   // 3 MB hold 2 MB of buckets
        {1ull << 50, 1ull << 57, 1ull << 63, 2 << 20},  // the byte count saturates
    };
    for (const auto& c : cases) {
        const TTSize size = tt_size(c.megabytes);
        EXPECT_EQ(size.buckets, c.buckets) << c.megabytes << " MB";
        EXPECT_EQ(size.bytes, c.bytes) << c.megabytes << " MB";
        EXPECT_EQ(size.alignment, c.alignment) << c.megabytes << " MB";
    }
}

TEST(StoredValue, MateScoresAreRelativeToTheStoringNode) {
    const struct {
        int v, ply, stored;
    } cases[] = {
        {31990, 5, 31995},   {-31990, 5, -31995}, {31880, 3, 31883},
        {-31880, 3, -31883}, {31879, 9, 31879},   {-31879, 9, -31879},
        {0, 7, 0},           {20000, 4, 20000},   {SCORE_NONE, 6, SCORE_NONE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value_to_tt(c.v, c.ply), c.stored) << c.v << " at " << c.ply;
        EXPECT_EQ(value_from_tt(c.stored, c.ply), c.v) << c.v << " at " << c.ply;
    }
    EXPECT_EQ(value_from_tt(value_to_tt(31990, 5), 7), 31988);  // found two plies deeper
    EXPECT_EQ(value_from_tt(value_to_tt(-31990, 5), 7), -31988);
}

// A table of a few buckets, with the way parameter restored afterwards.
class Table : public ::testing::Test {
  protected:
    void SetUp() override {
        const TTSize size{4, 256, 64};
        memory.reset(tt_allocate(size));
        table.entries = memory.get();
        table.bucket_count = size.buckets;
        table.entry_mask = 4 * size.buckets - 1;
    }
    void TearDown() override { TTWays = 1; }

    void store(std::uint64_t key, int value, int bound, int depth, Move move = 0, int eval = 0) {
        tt_store(table.generation, tt_probe(table, key).slot, key, value, bound, depth, move, eval);
    }
    // A key in group `index` of the table with `high` above the entry mask.
    static std::uint64_t key(std::uint64_t index, std::uint64_t high) { return index | high << 20; }

    struct Free {
        void operator()(TTEntry* e) const { tt_release(e); }
    };
    std::unique_ptr<TTEntry, Free> memory;
    TTable table;
};

TEST_F(Table, StoresPackTheFieldsAndProbesUnpackThem) {
    const std::uint64_t k = key(5, 0xABCDE);
    store(k, -1234, BOUND_LOWER, 17, make_move(12, 34) | 0xFC000, -567);
    const TTProbe hit = tt_probe(table, k);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.slot, table.entries + 5);
    EXPECT_EQ(hit.entry.key, k);
    EXPECT_EQ(tt_move(hit.entry.data), make_move(12, 34));  // masked to 14 bits
    EXPECT_EQ(tt_value(hit.entry.data), -1234);
    EXPECT_EQ(tt_eval(hit.entry.data), -567);
    EXPECT_EQ(tt_depth(hit.entry.data), 17);
    EXPECT_EQ(tt_bound(hit.entry.data), BOUND_LOWER);
    EXPECT_EQ(tt_generation(hit.entry.data), 0);
    EXPECT_EQ(table.entries[5].check ^ table.entries[5].data, k);
}

TEST_F(Table, AMissReportsAZeroEntry) {
    store(key(2, 1), 10, BOUND_EXACT, 3);
    const TTProbe miss = tt_probe(table, key(2, 2));
    EXPECT_FALSE(miss.found);
    EXPECT_EQ(miss.entry.key, 0u);
    EXPECT_EQ(miss.entry.data, 0u);
    EXPECT_EQ(miss.slot, table.entries + 2);
}

TEST_F(Table, DepthIsClampedAndNoValuePassesThrough) {
    store(key(1, 1), SCORE_NONE, BOUND_UPPER, 300);
    store(key(3, 1), 5, BOUND_UPPER, -4);
    const std::uint64_t deep = tt_probe(table, key(1, 1)).entry.data;
    EXPECT_EQ(tt_depth(deep), 255);
    EXPECT_EQ(tt_value(deep), SCORE_NONE);
    EXPECT_EQ(tt_depth(tt_probe(table, key(3, 1)).entry.data), 0);
}

TEST_F(Table, WithOneWayKeysOfOneSlotReplaceEachOther) {
    store(key(6, 1), 100, BOUND_EXACT, 20);
    store(key(6, 2), 200, BOUND_UPPER, 1);
    EXPECT_FALSE(tt_probe(table, key(6, 1)).found);
    EXPECT_TRUE(tt_probe(table, key(6, 2)).found);
    store(key(6, 1), 300, BOUND_UPPER, 1);
    EXPECT_FALSE(tt_probe(table, key(6, 2)).found);
}

TEST_F(Table, ATornEntryIsAMiss) {
    const std::uint64_t k = key(4, 9);
    store(k, 50, BOUND_EXACT, 8);
    table.entries[4].data.fetch_xor(std::uint64_t{1} << 20);  // another writer's data word
    EXPECT_FALSE(tt_probe(table, k).found);
}

TEST_F(Table, KeepRulesOfASameKeyStore) {
    const std::uint64_t k = key(7, 3);
    const struct {
        const char* what;
        int depth, bound, generation_step;
        bool written;
    } cases[] = {
        {"shallower non-exact, same generation", 5, BOUND_LOWER, 0, false},
        {"shallower non-exact, next generation", 5, BOUND_LOWER, 1, true},
        {"exact of depth 1", 1, BOUND_EXACT, 0, true},
        {"two plies shallower", 6, BOUND_UPPER, 0, true},
    };
    for (const auto& c : cases) {
        table.generation = 10;
        store(k, 1, BOUND_LOWER, 8, make_move(1, 2));
        table.generation = std::uint8_t(10 + c.generation_step);
        store(k, 2, c.bound, c.depth);
        const std::uint64_t data = tt_probe(table, k).entry.data;
        EXPECT_EQ(tt_value(data), c.written ? 2 : 1) << c.what;
        EXPECT_EQ(tt_move(data), make_move(1, 2)) << c.what << ": a store without a move keeps it";
    }
    store(k, 3, BOUND_EXACT, 9, make_move(3, 4));
    EXPECT_EQ(tt_move(tt_probe(table, k).entry.data), make_move(3, 4));
}

TEST_F(Table, AnotherKeysStoreWritesItsOwnMove) {
    store(key(9, 1), 1, BOUND_EXACT, 4, make_move(5, 6));
    store(key(9, 2), 1, BOUND_EXACT, 4);
    EXPECT_EQ(tt_move(tt_probe(table, key(9, 2)).entry.data), 0u);
}

TEST_F(Table, WaysFollowTheParameterAndTheThreadCount) {
    const struct {
        int ttways, mt_ways, ways;
    } cases[] = {{1, 0, 1}, {1, 4, 4}, {2, 0, 2}, {3, 1, 2}, {1, 3, 2}, {4, 0, 4}, {2, 4, 4}};
    for (const auto& c : cases) {
        TTWays = c.ttways;
        table.mt_ways = c.mt_ways;
        EXPECT_EQ(tt_ways(table), c.ways) << c.ttways << " " << c.mt_ways;
    }
}

TEST_F(Table, GroupsStayInsideABucket) {
    TTWays = 2;
    EXPECT_EQ(tt_probe(table, key(7, 1)).slot, table.entries + 6);  // slots 2-3 of bucket 1
    store(key(7, 1), 1, BOUND_EXACT, 1);
    EXPECT_EQ(tt_probe(table, key(7, 2)).slot, table.entries + 7);
    TTWays = 4;
    EXPECT_EQ(tt_probe(table, key(11, 1)).slot, table.entries + 8);
}

// With four ways the victim is the first empty slot, else the slot of least worth, where a
// generation of age costs 8 plies of depth.
TEST_F(Table, FourWaysReplaceTheLeastWorth) {
    TTWays = 4;
    table.generation = 3;
    const std::uint64_t old_deep = key(0, 1);
    table.generation = 0;
    store(old_deep, 1, BOUND_EXACT, 20);  // worth 20 - 8 * 3 = -4 at generation 3
    table.generation = 3;
    store(key(0, 2), 1, BOUND_EXACT, 4);  // worth 4
    store(key(0, 3), 1, BOUND_EXACT, 9);
    store(key(0, 4), 1, BOUND_EXACT, 9);
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(tt_probe(table, key(0, k)).found) << k;
    EXPECT_EQ(tt_probe(table, key(0, 5)).slot, table.entries + 0);
    store(key(0, 5), 1, BOUND_EXACT, 1);
    EXPECT_FALSE(tt_probe(table, old_deep).found);
    EXPECT_TRUE(tt_probe(table, key(0, 2)).found);
    // Equal worth: the earlier slot goes.
    EXPECT_EQ(tt_probe(table, key(0, 6)).slot, table.entries + 0);
    store(key(0, 6), 1, BOUND_EXACT, 4);  // slot 0: 1 -> 4 ties slot 1; slot 0 is earlier
    EXPECT_EQ(tt_probe(table, key(0, 7)).slot, table.entries + 0);
    // Age counts modulo 64: generation 1 after 62 is three generations old.
    table.generation = 1;
    table.entries[12].data = std::uint64_t(30) << 48 | std::uint64_t(BOUND_EXACT | 62 << 2) << 56;
    table.entries[12].check = key(12, 1) ^ table.entries[12].data;
    for (int k = 2; k <= 4; ++k) store(key(12, k), 1, BOUND_EXACT, 7);
    EXPECT_EQ(tt_probe(table, key(12, 9)).slot, table.entries + 12);  // 30 - 24 = 6 < 7
}

TEST_F(Table, FourWaysFillEmptySlotsFirst) {
    TTWays = 4;
    store(key(4, 1), 1, BOUND_EXACT, 50);
    EXPECT_EQ(tt_probe(table, key(4, 2)).slot, table.entries + 5);
    store(key(4, 2), 1, BOUND_EXACT, 50);
    EXPECT_EQ(tt_probe(table, key(4, 3)).slot, table.entries + 6);
}

// Threads store and probe random keys of a small table at once: a hit holds what some thread
// stored for that key, never a mixture of two entries.
TEST_F(Table, ConcurrentWritersNeverProduceAFalseHit) {
    TTWays = 4;
    std::vector<std::uint64_t> keys(2048);
    std::mt19937_64 key_rng(99);
    for (std::uint64_t& k : keys) k = key_rng();
    // What every thread stores for a key, derived from the key alone.
    auto value_of = [](std::uint64_t k) { return int((k * 0x9E3779B97F4A7C15) >> 50) - 8000; };
    auto depth_of = [](std::uint64_t k) { return int((k * 0xC2B2AE3D27D4EB4F) >> 57); };
    std::atomic<long> hits{0}, bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937_64 rng(t + 1);
            for (int i = 0; i < 200000; ++i) {
                const std::uint64_t k = keys[rng() % keys.size()];
                const TTProbe probe = tt_probe(table, k);
                if (probe.found) {
                    ++hits;
                    const std::uint64_t d = probe.entry.data;
                    if (tt_value(d) != value_of(k) || tt_depth(d) != depth_of(k) ||
                        tt_move(d) != Move(k & 0x3FFF) || tt_eval(d) != -value_of(k))
                        ++bad;
                }
                tt_store(0, probe.slot, k, value_of(k), BOUND_LOWER, depth_of(k), Move(k & 0x3FFF),
                         -value_of(k));
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(bad, 0);
    EXPECT_GT(hits, 0);
}

}  // namespace
}  // namespace jq
