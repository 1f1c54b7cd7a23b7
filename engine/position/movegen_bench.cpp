#include <benchmark/benchmark.h>

#include <vector>

#include "engine/position/position.h"
#include "engine/position/position_testing.h"

namespace {

using namespace jq;

// Start position, an opening with a few pieces revealed, a crowded middlegame and an endgame.
std::vector<Position> bench_positions() {
    std::vector<Position> out;
    for (const char* board : {"xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX",
                              "xxxxkxxxx/9/1x2c2x1/x1x3x1x/4p4/2P6/X3X1X1X/1X2C2X1/9/XXXXKXXXX",
                              "r1x1kx3/4a4/1c2b1n2/p3x1R1p/2n6/2P3N2/P3X3P/1C2B2C1/4A4/X3K1X1R",
                              "3k5/4a4/9/9/2n6/9/9/4C4/4A4/3K1R3"}) {
        out.push_back(jq_testing::board_position(board, RED));
    }
    return out;
}

void BM_LegalMoves(benchmark::State& state) {
    const std::vector<Position> positions = bench_positions();
    Move list[MAX_MOVES];
    std::int64_t moves = 0;
    for (auto _ : state) {
        for (const Position& pos : positions) {
            int n = pos.legal_moves(list);
            benchmark::DoNotOptimize(list[0]);
            moves += n;
        }
    }
    state.SetItemsProcessed(moves);
    state.SetLabel("items = legal moves");
}
BENCHMARK(BM_LegalMoves);

void BM_Captures(benchmark::State& state) {
    const std::vector<Position> positions = bench_positions();
    Move list[MAX_MOVES];
    std::int64_t moves = 0;
    for (auto _ : state) {
        for (const Position& pos : positions) {
            moves += pos.generate_captures(list);
            benchmark::DoNotOptimize(list[0]);
        }
    }
    state.SetItemsProcessed(moves);
    state.SetLabel("items = captures");
}
BENCHMARK(BM_Captures);

}  // namespace
