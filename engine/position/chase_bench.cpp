#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/position/chase.h"
#include "engine/position/move_token.h"
#include "engine/position/position.h"
#include "engine/position/position_testing.h"

namespace {

using namespace jq;

// Chase boards of random positions: face-down pieces on start points, revealed pieces anywhere.
std::vector<ChaseBoard> bench_boards(int count) {
    std::mt19937_64 rng(3);
    std::vector<ChaseBoard> boards;
    for (int i = 0; i < count; ++i) {
        boards.push_back(make_chase_board(jq_testing::random_position(rng).board));
    }
    return boards;
}

void BM_ChaseTargets(benchmark::State& state) {
    const std::vector<ChaseBoard> boards = bench_boards(256);
    std::int64_t analyses = 0;
    for (auto _ : state) {
        for (const ChaseBoard& board : boards) {
            benchmark::DoNotOptimize(chase_targets(board.squares, RED));
            ++analyses;
        }
    }
    state.SetItemsProcessed(analyses);
    state.SetLabel("items = boards analysed");
}
BENCHMARK(BM_ChaseTargets);

// A board asked again, as the search does: every answer after the first is a cache hit.
void BM_ChaseTargetsCachedHit(benchmark::State& state) {
    const ChaseBoard board = bench_boards(1)[0];
    for (auto _ : state) benchmark::DoNotOptimize(chase_targets_cached(board, RED));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = cached lookups");
}
BENCHMARK(BM_ChaseTargetsCachedHit);

// The default rule replays its cycle and analyses two boards per ply on every call.
void BM_DefaultRuleVerdict(benchmark::State& state) {
    const int saved = chase_rule;
    chase_rule = 1;
    Position pos = jq_testing::fen_position("4k4/9/9/6n2/9/9/9/7R1/9/3K5 w - 0 1");
    std::string reason;
    for (const char* token : {"h2g2", "g6h8", "g2h2", "h8g6"})
        apply_move_token(pos, token, &reason);
    for (auto _ : state) benchmark::DoNotOptimize(pos.repetition_verdict());
    chase_rule = saved;
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = verdicts on a 4-ply chase cycle");
}
BENCHMARK(BM_DefaultRuleVerdict);

}  // namespace
