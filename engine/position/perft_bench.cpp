#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// Four fully revealed positions at depth 5: the opening, two middlegames and an endgame.
void BM_PerftRevealed(benchmark::State& state) {
    std::vector<Position> positions;
    for (const char* fen : {
             "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - 0 1",
             "r1bakab1r/9/1cn4c1/p1p1p1p1p/9/2P6/P3P1P1P/1C2C1N2/9/RNBAKAB1R b - 2 3",
             "2bakab2/9/1cn1c1n2/p1p1p3p/6p2/2P6/P3P1P1P/1CN1C1N2/9/2BAKAB2 w - 0 10",
             "3akab2/9/4b4/p3p3p/2n3c2/6R2/P3P3P/4C4/4A4/3AK1B2 w - 0 40",
         }) {
        positions.push_back(jq_testing::fen_position(fen));
    }
    std::uint64_t leaves = 0;
    for (auto _ : state) {
        for (Position& pos : positions) leaves += pos.perft(5);
    }
    state.counters["leaves"] =
        static_cast<double>(leaves) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(leaves));
    state.SetLabel("items = perft leaves");
}
BENCHMARK(BM_PerftRevealed)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PerftcStart(benchmark::State& state) {
    Position pos = jq_testing::fen_position(START_FEN);
    std::uint64_t leaves = 0;
    for (auto _ : state) benchmark::DoNotOptimize(perftc(pos, 3, leaves));
    state.SetItemsProcessed(static_cast<std::int64_t>(leaves));
    state.SetLabel("items = perftc leaves");
}
BENCHMARK(BM_PerftcStart)->Unit(benchmark::kMillisecond);

}  // namespace
