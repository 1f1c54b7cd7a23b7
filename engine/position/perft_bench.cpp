#include <benchmark/benchmark.h>

#include <string>

#include "engine/position/perft.h"
#include "engine/position/position.h"
#include "engine/position/position_testing.h"

namespace {

using namespace jq;

void run_perft(benchmark::State& state, const std::string& fen, int depth) {
    Position pos = jq_testing::fen_position(fen);
    std::uint64_t leaves = 0;
    for (auto _ : state) leaves += pos.perft(depth);
    state.SetItemsProcessed(static_cast<std::int64_t>(leaves));
    state.SetLabel("items = perft leaves");
}

void BM_PerftStart(benchmark::State& state) {
    run_perft(state, START_FEN, 4);
}
BENCHMARK(BM_PerftStart)->Unit(benchmark::kMillisecond);

void BM_PerftMidgame(benchmark::State& state) {
    run_perft(state,
              "r1x1kx3/4a4/1c2b1n2/p3x1R1p/2n6/2P3N2/P3X3P/1C2B2C1/4A4/X3K1X1R w "
              "R1N1B1A1C1P2r1b1a1c1p2 0 20",
              3);
}
BENCHMARK(BM_PerftMidgame)->Unit(benchmark::kMillisecond);

void BM_PerftcStart(benchmark::State& state) {
    Position pos = jq_testing::fen_position(START_FEN);
    std::uint64_t leaves = 0;
    for (auto _ : state) benchmark::DoNotOptimize(perftc(pos, 3, leaves));
    state.SetItemsProcessed(static_cast<std::int64_t>(leaves));
    state.SetLabel("items = perftc leaves");
}
BENCHMARK(BM_PerftcStart)->Unit(benchmark::kMillisecond);

}  // namespace
