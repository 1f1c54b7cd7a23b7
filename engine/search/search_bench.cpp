// Nanoseconds per table probe and store, per evaluation one ply below a current one, and per
// deterministic log and exp; nodes per second of a one-thread search of the start position.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/eval/forward_oracle.h"
#include "engine/search/arith.h"
#include "engine/search/driver.h"
#include "engine/search/evaluate.h"
#include "engine/search/searcher.h"

namespace {

using namespace jq;

// A probe and a store of random keys in a 64 MB table, with 1 or 4 ways.
void tt_probe_store(benchmark::State& state) {
    Searcher searcher(64);
    TTable& table = searcher.state().table;
    table.mt_ways = int(state.range(0));
    std::mt19937_64 rng(7);
    std::vector<std::uint64_t> keys(1 << 16);
    for (std::uint64_t& k : keys) k = rng();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::uint64_t key = keys[i++ & (keys.size() - 1)];
        const TTProbe probe = tt_probe(table, key);
        tt_store(table.generation, probe.slot, key, int(key & 0x3FF), BOUND_LOWER, 8,
                 Move(key & 0x3FFF), 0);
        benchmark::DoNotOptimize(probe.found);
    }
}
BENCHMARK(tt_probe_store)->Arg(1)->Arg(4);

// Evaluation at ply 1 while ply 0 is current: one incremental update and the forward pass.
void evaluate_after_one_move(benchmark::State& state) {
    static const bool loaded =
        oracle::random_image(oracle::Shape{.version = 1, .width = 512, .scheme = 3}, 2026)
            .load("jq_search_bench.nnue");
    if (!loaded) return state.SkipWithError("the random net did not load");
    Searcher searcher(0);
    SearchThread& t = *searcher.state().threads[0];
    std::string reason;
    const bool set = t.pos.set_fen(
        "r1x1k1x1r/4a4/1c2n2x1/x3x3p/2p6/4P4/X3X1X2/1C3N1X1/9/X1XAK1X1R w "
        "R2N2B2A2C2P5r2n2b2a2c2p5 0 1",
        &reason);
    t.pos.finish_setup();
    if (!set) return state.SkipWithError(reason.c_str());
    t.net_ready = true;
    evaluate(t, 0);
    const Move m = make_move(square_of(5, 2), square_of(6, 4));  // the knight f2-g4
    t.pos.feature_delta(m, t.eval.ply_deltas[1].delta);
    UndoInfo undo;
    t.pos.do_move(m, undo);
    for (auto _ : state) {
        t.eval.acc_state[1] = 0;
        benchmark::DoNotOptimize(evaluate(t, 1));
    }
}
BENCHMARK(evaluate_after_one_move);

std::vector<double> spread(double lo, double hi) {
    std::vector<double> xs(1024);
    for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = lo + (hi - lo) * double(i) / 1023.0;
    return xs;
}

void det_log_call(benchmark::State& state) {
    const std::vector<double> xs = spread(1e-6, 1e6);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(det_log(xs[i++ & 1023]));
}
BENCHMARK(det_log_call);

void det_exp_call(benchmark::State& state) {
    const std::vector<double> xs = spread(-40.0, 40.0);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(det_exp(xs[i++ & 1023]));
}
BENCHMARK(det_exp_call);

// A depth-6 search of the start position on one thread, its table and histories fresh.
void start_position_search(benchmark::State& state) {
    Position pos;
    pos.set_fen(START_FEN, nullptr);
    pos.finish_setup();
    Limits limits;
    limits.depth = 6;
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Searcher searcher(16);
        state.ResumeTiming();
        nodes += searcher
                     .go(
                         pos, limits, [](const std::string&) {}, true)
                     .nodes;
    }
    state.counters["nodes"] = double(nodes) / double(state.iterations());
    state.counters["nps"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(start_position_search)->Unit(benchmark::kMillisecond);

}  // namespace
