#include <benchmark/benchmark.h>

#include <vector>

#include "engine/position/position.h"
#include "engine/position/position_testing.h"

namespace {

using namespace jq;

// Start position, an opening with a cannon revealed on each side, a middlegame, an endgame.
std::vector<Position> bench_positions() {
    std::vector<Position> out;
    for (const char* fen : {
             START_FEN,
             "xxxxkxxxx/9/1x2c4/x1x1x1x1x/9/9/X1X1X1X1X/4C2X1/9/XXXXKXXXX w "
             "R2N2B2A2C1P5r2n2b2a2c1p5 0 2",
             "r1x1kx3/4a4/1c2b1n2/p3x1R1p/2n6/2P3N2/P3X3P/1C2B2C1/4A4/X3K1X1R w "
             "R1N1B1A1C1P2r1b1a1c1p2 0 20",
             "3k5/4a4/9/9/2n6/9/9/4C4/4A4/4K3R w - 0 60",
         }) {
        out.push_back(jq_testing::fen_position(fen));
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
