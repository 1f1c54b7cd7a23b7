#include "engine/search/arith.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/position/position_testing.h"
#include "engine/search/driver.h"
#include "engine/search/params.h"

namespace jq {
namespace {

struct DetMathCase {
    double x, low, high;  // the exact value lies in [low, high]
};
#include "engine/search/testdata/det_math_cases.inc"

std::string hex(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

TEST(DetMath, LogIsANeighbourOfTheExactValue) {
    for (const DetMathCase& c : kLogCases) {
        const double got = det_log(c.x);
        EXPECT_TRUE(got == c.low || got == c.high)
            << "log " << hex(c.x) << " = " << hex(got) << ", want " << hex(c.low);
    }
}

TEST(DetMath, ExpIsANeighbourOfTheExactValue) {
    for (const DetMathCase& c : kExpCases) {
        const double got = det_exp(c.x);
        EXPECT_TRUE(got == c.low || got == c.high)
            << "exp " << hex(c.x) << " = " << hex(got) << ", want " << hex(c.low);
    }
}

TEST(DetMath, SpecialInputsLeaveTheTablePaths) {
    EXPECT_EQ(det_log(0.0), -INFINITY);
    EXPECT_TRUE(std::isnan(det_log(-1.0)));
    EXPECT_EQ(det_log(INFINITY), INFINITY);
    EXPECT_TRUE(std::isnan(det_log(NAN)));
    EXPECT_EQ(det_exp(-INFINITY), 0.0);
    EXPECT_EQ(det_exp(INFINITY), INFINITY);
    EXPECT_EQ(det_exp(1000.0), INFINITY);
    EXPECT_TRUE(std::isnan(det_exp(NAN)));
}

// Restores the parameters a test changes.
class Arith : public ::testing::Test {
  protected:
    void TearDown() override {
        ChanceK = 430;
        NodesTime = 0;
        LmrBase = 50;
        LmrDiv = 220;
        init_lmr_table();
    }
    SearchThread& prepared(int k) {
        ChanceK = k;
        prepare_win_probability(thread());
        return thread();
    }
    SearchThread& thread() { return *searcher.state().threads[0]; }
    Searcher searcher{0};
};

// FNV-1a over the bit patterns: one number for a whole table.
std::uint64_t digest(const std::vector<double>& values) {
    std::uint64_t h = 0xcbf29ce484222325;
    for (double v : values) {
        const std::uint64_t b = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) h = (h ^ ((b >> (8 * i)) & 0xFF)) * 0x100000001b3;
    }
    return h;
}

// The same bits on every tier: the digests were taken once and hold for every build.
TEST_F(Arith, WinProbabilityTablesAreTheSameOnEveryTier) {
    const struct {
        int k;
        std::uint64_t digest;
    } cases[] = {
        {100, 3035780835064847179u}, {430, 779137140971926620u}, {1000, 5492573215691242952u}};
    for (const auto& c : cases) {
        const SearchThread& t = prepared(c.k);
        ASSERT_EQ(t.wp_table.size(), 20001u);
        EXPECT_EQ(digest(t.wp_table), c.digest) << "K " << c.k;
        EXPECT_EQ(t.wp_table[10000], 0.5);
        for (int i = 0; i <= 20000; ++i) {
            const double platform = 1.0 / (std::exp(-double(i - 10000) / c.k) + 1.0);
            ASSERT_NEAR(t.wp_table[i], platform, 4 * (std::nextafter(platform, 2.0) - platform))
                << "K " << c.k << " score " << i - 10000;
        }
        EXPECT_EQ(t.wp_scale, double(c.k));
        EXPECT_EQ(t.wp_low, 1.0 / (det_exp(10000.0 / c.k) + 1.0));
        EXPECT_EQ(t.wp_high, 1.0 / (det_exp(-10000.0 / c.k) + 1.0));
    }
}

TEST_F(Arith, LmrTableIsTheSameOnEveryTier) {
    init_lmr_table();
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) ASSERT_EQ(lmr_table[i][j], kLmrDefault[i][j]) << i << " " << j;
    EXPECT_EQ(lmr_table[63][63], 8);
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(lmr_table[0][k], 0);
        EXPECT_EQ(lmr_table[k][0], 0);
        EXPECT_EQ(lmr_table[1][k], 0);
        for (int j = 0; j < 64; ++j) EXPECT_EQ(lmr_table[k][j], lmr_table[j][k]);
    }
}

TEST_F(Arith, LmrTableFollowsItsParameters) {
    LmrBase = 80;
    init_lmr_table();
    EXPECT_EQ(lmr_table[10][10], 3);  // 5.30 / 2.2 + 0.8
    LmrDiv = 500;
    init_lmr_table();
    EXPECT_EQ(lmr_table[63][63], 4);  // 17.17 / 5 + 0.8
}

TEST_F(Arith, LookupClampsToTheTableEnds) {
    const SearchThread& t = prepared(430);
    EXPECT_EQ(win_prob_lookup(t, 0), 0.5);
    EXPECT_EQ(win_prob_lookup(t, 10001), t.wp_table[20000]);
    EXPECT_EQ(win_prob_lookup(t, 1 << 30), t.wp_table[20000]);
    EXPECT_EQ(win_prob_lookup(t, -10001), t.wp_table[0]);
    EXPECT_EQ(win_prob_lookup(t, -32000), t.wp_table[0]);
    EXPECT_EQ(win_prob_lookup(t, 123), win_probability(t, 123));
    EXPECT_EQ(prob_to_score(t, 0.5), 0);
}

TEST_F(Arith, LookupWithoutATableComputes) {
    SearchThread& t = thread();
    t.wp_scale = 430.0;
    ASSERT_TRUE(t.wp_table.empty());
    EXPECT_EQ(win_prob_lookup(t, 250), win_probability(t, 250));
    EXPECT_EQ(win_prob_lookup(t, 20000), win_probability(t, 10000));
}

TEST_F(Arith, TheTableIsRebuiltOnlyWhenChanceKChanges) {
    SearchThread& t = prepared(430);
    t.wp_table[5] = 42.0;  // a mark that a rebuild would erase
    prepared(430);
    EXPECT_EQ(t.wp_table[5], 42.0);
    prepared(431);
    EXPECT_NE(t.wp_table[5], 42.0);
    EXPECT_EQ(t.wp_table_scale, 431.0);
}

TEST_F(Arith, ASearchAfterAChangeOfChanceKRebuildsEveryThreadsTable) {
    searcher.set_threads(3);
    Limits limits;
    limits.depth = 1;
    const Position pos = jq_testing::fen_position(START_FEN);
    for (const int k : {430, 431}) {
        ChanceK = k;
        searcher.go(
            pos, limits, [](const std::string&) {}, true);
        for (const auto& t : searcher.state().threads) {
            EXPECT_EQ(t->wp_table_scale, double(k));
            EXPECT_EQ(t->wp_table[15000], win_probability(*t, 5000)) << k;
        }
    }
}

TEST_F(Arith, PreparationZeroesTheNodes) {
    SearchThread& t = thread();
    t.nodes = 77;
    prepared(430);
    EXPECT_EQ(t.nodes, 0u);
}

// The platform logarithm gives the same rounded scores on a dense grid of the range in use.
TEST_F(Arith, ScoresEqualThePlatformLogarithmsRounding) {
    for (int k : {100, 272, 430, 1000}) {
        const SearchThread& t = prepared(k);
        const int steps = 200000;
        for (int i = 0; i <= steps; ++i) {
            const double p = t.wp_low + (t.wp_high - t.wp_low) * i / steps;
            const double x = std::min(p, std::nextafter(1.0, 0.0));
            const double platform = k * std::log(x / (1.0 - x));
            ASSERT_EQ(prob_to_score(t, p), int(std::round(platform))) << "K " << k << " p " << p;
            ASSERT_EQ(prob_to_score_floor(t, p), int(std::floor(platform))) << "K " << k;
            ASSERT_EQ(prob_to_score_ceil(t, p), int(std::ceil(platform))) << "K " << k;
        }
    }
}

// At K <= 272 W(10000) is exactly 1: the score of a sure win is K ln(2^53 - 1), not -10000.
TEST_F(Arith, ASureWinKeepsItsSign) {
    const struct { int k, score, floor; } cases[] = {{100, 3674, 3673}, {272, 9992, 9992}};
    for (const auto& c : cases) {
        const SearchThread& t = prepared(c.k);
        EXPECT_EQ(t.wp_high, 1.0);
        EXPECT_EQ(prob_to_score(t, t.wp_high), c.score) << "K " << c.k;
        EXPECT_EQ(mix_to_score(t, 1.0, 0.0, 20000), c.score) << "K " << c.k;
        EXPECT_EQ(prob_to_score_floor(t, 1.0), c.floor);
        EXPECT_EQ(prob_to_score_ceil(t, 1.0), c.floor + 1);
    }
}

TEST_F(Arith, MixedScoresAreClampedToTheScoreRange) {
    const SearchThread& t = prepared(1000);
    EXPECT_EQ(mix_to_score(t, 1.0, 0.0, 0), 0);
    EXPECT_EQ(mix_to_score(t, 1.0, 0.0, 300), 300);
    EXPECT_EQ(mix_to_score(t, 0.0, 0.5, 9999), 0);
    EXPECT_EQ(mix_to_score(t, 2.0, 0.0, 5000), 10000);  // p above wp_high
    EXPECT_EQ(mix_to_score(t, 1.0, -1.0, 0), -10000);   // p below wp_low
    EXPECT_EQ(mix_to_score(t, 0.5, 0.25, 1000), prob_to_score(t, 0.5 * t.wp_table[11000] + 0.25));
}

// Nodes counted and limits checked one by one until the stop flag rises (at most a million).
int calls_until_stop(SearchThread& t) {
    int calls = 0;
    while (!t.owner->stop && calls < 1000000) {
        count_node(t);
        check_limits(t);
        ++calls;
    }
    return calls;
}

// One thread, one node per call: the stop comes at the first multiple of 1024 calls at which
// the limit is reached.
TEST_F(Arith, NodeLimitStopsAtTheNextCheck) {
    SearcherState& s = searcher.state();
    s.node_limit = 5000;
    SearchThread& t = thread();
    EXPECT_EQ(calls_until_stop(t), 5 * 1024);
    EXPECT_EQ(t.nodes, 5120u);
}

TEST_F(Arith, NodeLimitCountsEveryThread) {
    searcher.set_threads(3);
    SearcherState& s = searcher.state();
    s.node_limit = 5000;
    s.threads[1]->nodes = 3000;
    s.threads[2]->nodes = 1999;
    SearchThread& t = *s.threads[0];
    for (int i = 0; i < 1023; ++i) check_limits(t);
    t.nodes = 1;
    EXPECT_FALSE(s.stop);
    check_limits(t);
    EXPECT_TRUE(s.stop);
}

TEST_F(Arith, OnlyTheFirstThreadPolls) {
    searcher.set_threads(2);
    SearcherState& s = searcher.state();
    s.node_limit = 1;
    SearchThread& helper = *s.threads[1];
    helper.nodes = 10;
    for (int i = 0; i < 4096; ++i) check_limits(helper);
    EXPECT_FALSE(s.stop);
    EXPECT_EQ(helper.time_check_counter, 0u);
}

// Under NodesTime the clock is the node count: 50 ms are 50,000 nodes, whatever the wall time.
TEST_F(Arith, VirtualTimeStopsByNodes) {
    NodesTime = 1000;
    SearcherState& s = searcher.state();
    s.time_limited = true;
    s.maximum_ms = 50;
    s.start_time_ns = monotonic_ns() - std::int64_t{3600} * 1000000000;  // an hour ago
    EXPECT_EQ(calls_until_stop(thread()), 49 * 1024);  // the first check at 50,000 nodes or more
    EXPECT_EQ(elapsed_ms(s), 50);
}

TEST_F(Arith, WallTimeLimitAndPondering) {
    SearcherState& s = searcher.state();
    SearchThread& t = thread();
    s.time_limited = true;
    s.maximum_ms = 1000;
    s.start_time_ns = monotonic_ns() - std::int64_t{2000} * 1000000;  // two seconds ago
    s.pondering = true;
    for (int i = 0; i < 1024; ++i) check_limits(t);
    EXPECT_FALSE(s.stop) << "no stop for time while pondering";
    s.pondering = false;
    s.ponder_elapsed_ms = 1500;  // the ponderhit came 1.5 s in
    for (int i = 0; i < 1024; ++i) check_limits(t);
    EXPECT_FALSE(s.stop);
    s.ponder_elapsed_ms = 500;
    for (int i = 0; i < 1024; ++i) check_limits(t);
    EXPECT_TRUE(s.stop);
    s.ponder_elapsed_ms = 1 << 30;
    EXPECT_EQ(elapsed_ms(s), 0);
}

// The counter is never reset: past 2^31 calls it goes on, and wraps, checking every 1024th.
TEST_F(Arith, TheCheckCounterWraps) {
    SearcherState& s = searcher.state();
    SearchThread& t = thread();
    s.node_limit = 1;
    t.nodes = 1;
    t.time_check_counter = 0x7FFFFFFF;
    check_limits(t);
    EXPECT_EQ(t.time_check_counter, 0x80000000u);
    EXPECT_TRUE(s.stop);
    s.stop = false;
    t.time_check_counter = 0xFFFFFFFF;
    check_limits(t);
    EXPECT_EQ(t.time_check_counter, 0u);
    EXPECT_TRUE(s.stop);
}

}  // namespace
}  // namespace jq
