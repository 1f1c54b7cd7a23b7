#include "engine/search/searcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "engine/net/net_testing.h"
#include "engine/search/arith.h"

namespace jq {
namespace {

bool history_is_zero(const SearchThread& t) {
    auto zero = [](const auto& array) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&array);
        for (std::size_t i = 0; i < sizeof array; ++i)
            if (bytes[i]) return false;
        return true;
    };
    return zero(t.butterfly_history) && zero(t.continuation_history) && zero(t.capture_history) &&
           zero(t.correction_history) && zero(t.killers) && zero(t.counter_moves);
}

void dirty_history(SearchThread& t) {
    t.butterfly_history[1][89][88] = 7;
    t.continuation_history[1439][1439] = -3;
    t.capture_history[15][89][8] = 11;
    t.correction_history[1][16383] = 5;
    t.killers[127][1] = make_move(1, 2);
    t.counter_moves[31][89] = make_move(3, 4);
}

bool table_is_zero(const TTable& table) {
    for (std::uint64_t i = 0; i < table.bucket_count * 4; ++i)
        if (table.entries[i].check || table.entries[i].data) return false;
    return true;
}

TEST(Searcher, ANewSearcherHasOneFreshBlock) {
    Searcher searcher(1);
    const SearcherState& s = searcher.state();
    EXPECT_EQ(s.thread_count, 1u);
    EXPECT_FALSE(s.stop);
    EXPECT_EQ(s.table.bucket_count, 16384u);
    EXPECT_EQ(s.table.entry_mask, 65535u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.table.entries) % (2 << 20), 0u);
    EXPECT_TRUE(table_is_zero(s.table));
    ASSERT_EQ(s.threads.size(), 1u);
    const SearchThread& t = *s.threads[0];
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&t) % 64, 0u);
    EXPECT_EQ(t.owner, &s);
    EXPECT_EQ(t.table, &s.table);
    EXPECT_EQ(t.thread_list, &s.threads);
    EXPECT_EQ(t.index, 0);
    EXPECT_TRUE(history_is_zero(t));
    EXPECT_EQ(t.nodes, 0u);
    EXPECT_EQ(t.chance_layer_budget, 1);
    EXPECT_EQ(t.time_check_counter, 0u);
    EXPECT_EQ(t.best_move, MOVE_NONE);
    EXPECT_EQ(t.best_score, -32001);
    EXPECT_EQ(t.iter_best_score, -32001);
    EXPECT_EQ(t.completed_depth, 0);
    EXPECT_TRUE(t.pv.empty());
    EXPECT_EQ(t.info_sink, nullptr);
    EXPECT_EQ(t.wp_scale, 300.0);
    EXPECT_EQ(t.wp_low, 0.0);
    EXPECT_EQ(t.wp_high, 1.0);
    EXPECT_FALSE(t.net_ready);
    EXPECT_TRUE(t.wp_table.empty());
    EXPECT_EQ(t.wp_table_scale, -1.0);
    for (int ply = 0; ply < kEvalPlies; ++ply) {
        EXPECT_EQ(t.eval.acc_state[ply], 0);
        EXPECT_EQ(t.eval.ply_deltas[ply].delta_valid, 0xFF);
        EXPECT_EQ(t.eval.ply_deltas[ply].refresh_required, 0);
        EXPECT_EQ(t.eval.ply_deltas[ply].delta.added_count, 0);
        EXPECT_EQ(t.eval.accumulators[ply].material, 0);
    }
}

TEST(Searcher, AZeroSizeTableHasOneBucket) {
    Searcher searcher(0);
    const TTable& table = searcher.state().table;
    EXPECT_EQ(table.bucket_count, 1u);
    EXPECT_EQ(table.entry_mask, 3u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table.entries) % 64, 0u);
}

TEST(Searcher, SetThreadsMakesFreshBlocksAndKeepsTheTable) {
    Searcher searcher(1);
    SearcherState& s = searcher.state();
    s.table.entries[100].data = 42;
    dirty_history(*s.threads[0]);
    s.threads[0]->wp_table_scale = 430.0;
    searcher.set_threads(4);
    ASSERT_EQ(s.threads.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const SearchThread& t = *s.threads[i];
        EXPECT_EQ(t.index, i);
        EXPECT_EQ(t.owner, &s);
        EXPECT_TRUE(history_is_zero(t)) << i;
        EXPECT_EQ(t.wp_table_scale, -1.0);
    }
    EXPECT_EQ(s.table.entries[100].data, 42u);
    EXPECT_EQ(s.thread_count, 1u) << "go sets the count";
    searcher.set_threads(0);
    EXPECT_EQ(s.threads.size(), 1u) << "a searcher always has a block";
}

TEST(Searcher, ClearZeroesHistoriesAndTableOnly) {
    Searcher searcher(1);
    searcher.set_threads(3);
    SearcherState& s = searcher.state();
    for (auto& t : s.threads) {
        dirty_history(*t);
        t->completed_depth = 9;
        t->pv = {make_move(1, 2), make_move(3, 4)};
        t->nodes = 1234;
    }
    s.table.generation = 17;
    tt_store(s.table.generation, tt_probe(s.table, 0x1234).slot, 0x1234, 5, BOUND_EXACT, 3, 0, 0);
    s.table.entries[65535].data = 1;
    searcher.clear();
    for (auto& t : s.threads) {
        EXPECT_TRUE(history_is_zero(*t));
        EXPECT_EQ(t->completed_depth, 9);
        EXPECT_EQ(t->pv.size(), 2u);
        EXPECT_EQ(t->nodes, 1234u);
    }
    EXPECT_TRUE(table_is_zero(s.table));
    EXPECT_EQ(s.table.generation, 17);
}

TEST(Searcher, ResizeGivesAZeroedTableOfTheNewSize) {
    Searcher searcher(0);
    SearcherState& s = searcher.state();
    s.table.generation = 5;
    searcher.resize_table(2);
    EXPECT_EQ(s.table.bucket_count, 32768u);
    EXPECT_EQ(s.table.entry_mask, 131071u);
    EXPECT_TRUE(table_is_zero(s.table));
    EXPECT_EQ(s.table.generation, 5);
    EXPECT_EQ(s.threads[0]->table, &s.table);
}

// A refused table leaves the old one in place, and the error reaches the caller.
TEST(Searcher, ARefusedTableKeepsTheOldOne) {
    Searcher searcher(1);
    SearcherState& s = searcher.state();
    s.table.entries[7].data = 99;
    TTEntry* before = s.table.entries;
    EXPECT_THROW(searcher.resize_table(std::uint64_t{1} << 40), std::bad_alloc);  // 2^60 bytes
    EXPECT_EQ(s.table.entries, before);
    EXPECT_EQ(s.table.bucket_count, 16384u);
    EXPECT_EQ(s.table.entries[7].data, 99u);
}

TEST(Searcher, ARefusedSearcherThrows) {
    EXPECT_THROW(Searcher(std::uint64_t{1} << 40), std::bad_alloc);
}

// Thread blocks that do not fit leave the old blocks in place. Run in a child process whose
// address space is capped.
TEST(Searcher, RefusedBlocksKeepTheOldOnes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the cap leaves";
#endif
    EXPECT_EXIT(
        {
            Searcher searcher(0);
            searcher.set_threads(2);
            SearcherState& s = searcher.state();
            SearchThread* first = s.threads[0].get();
            first->completed_depth = 12;
            jq_testing::limit_memory(std::size_t{24} << 20);
            bool refused = false;
            try {
                searcher.set_threads(64);  // about 300 MB of blocks
            } catch (const std::bad_alloc&) {
                refused = true;
            }
            std::exit(refused && s.threads.size() == 2 && s.threads[0].get() == first &&
                              first->completed_depth == 12
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Searcher, ASixtyFourMegabyteSearcherWithEightThreads) {
    Searcher searcher(64);
    searcher.set_threads(8);
    searcher.clear();
    searcher.resize_table(128);
    const SearcherState& s = searcher.state();
    EXPECT_EQ(s.threads.size(), 8u);
    EXPECT_EQ(s.table.bucket_count, 2097152u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.threads[i]->index, i);
}

}  // namespace
}  // namespace jq
