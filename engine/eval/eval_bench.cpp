// Nanoseconds per net evaluation, per incremental accumulator update, per update and evaluation
// of the child (as the search pays them) and per refresh, on random 256- and 512-wide nets with
// six king buckets; the argument is the width.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/eval/forward_oracle.h"
#include "engine/eval/kernels.h"
#include "engine/eval/scale.h"
#include "engine/position/position_testing.h"

namespace {

using namespace jq;

constexpr const char* kStart = "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX";
// A middle game with revealed pieces on both sides and some still face down.
constexpr const char* kMiddle = "r1x1k1x1r/4a4/1c2n2x1/x3x3p/2p6/4P4/X3X1X2/1C3N1X1/9/X1XAK1X1R";

bool load_random_net(int width) {
    const oracle::Image im = oracle::random_image(
        oracle::Shape{.version = 1, .width = static_cast<std::uint32_t>(width), .scheme = 3}, 2026);
    const auto path = (std::filesystem::temp_directory_path() / "jq_eval_bench.nnue").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(im.bytes.data(), 1, im.bytes.size(), f) == im.bytes.size();
    const bool closed = std::fclose(f) == 0;
    const bool loaded = written && closed && load_net(path);
    std::remove(path.c_str());
    return loaded;
}

bool net_ready(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    static int loaded_width = 0;
    if (loaded_width != width && load_random_net(width)) loaded_width = width;
    const bool loaded = loaded_width == width;
    if (!loaded) state.SkipWithError("the random net did not load");
    state.SetLabel(simd::Vec::kName);
    return loaded;
}

void evaluate(benchmark::State& state) {
    if (!net_ready(state)) return;
    const Position pos = jq_testing::board_position(kMiddle);
    Accumulator acc;
    accumulator_refresh(pos, acc);
    int side = 0;
    for (auto _ : state) benchmark::DoNotOptimize(qnn_evaluate_scaled(acc, side ^= 1));
}
BENCHMARK(evaluate)->Arg(256)->Arg(512);

// Updates to the children of every move of the middle game in turn (a face-down mover revealed
// as a pawn), each child evaluated when `evaluate` is set.
void run_updates(benchmark::State& state, bool evaluate) {
    if (!net_ready(state)) return;
    const Position pos = jq_testing::board_position(kMiddle);
    Move list[MAX_MOVES];
    const int n = pos.generate_moves(list);
    std::vector<FeatureDelta> deltas(n);
    for (int i = 0; i < n; ++i) {
        const int type = piece_type(pos.board[move_from(list[i])]);
        pos.feature_delta(type == FACE_DOWN ? with_identity(list[i], PAWN) : list[i], deltas[i]);
    }
    Accumulator parent, child;
    accumulator_refresh(pos, parent);
    std::size_t i = 0;
    for (auto _ : state) {
        accumulator_update(parent, child, deltas[i++ % deltas.size()]);
        benchmark::DoNotOptimize(evaluate ? qnn_evaluate_scaled(child, BLACK) : child.values[0][0]);
    }
}

void update(benchmark::State& state) {
    run_updates(state, false);
}
BENCHMARK(update)->Arg(256)->Arg(512);

void update_evaluate(benchmark::State& state) {
    run_updates(state, true);
}
BENCHMARK(update_evaluate)->Arg(256)->Arg(512);

// Two positions in turn, so that every refresh walks a real difference in the cache.
void refresh(benchmark::State& state) {
    if (!net_ready(state)) return;
    const Position positions[2] = {jq_testing::board_position(kStart),
                                   jq_testing::board_position(kMiddle)};
    Accumulator acc;
    int k = 0;
    for (auto _ : state) {
        accumulator_refresh(positions[k ^= 1], acc);
        benchmark::DoNotOptimize(acc.values[0][0]);
    }
}
BENCHMARK(refresh)->Arg(256)->Arg(512);

}  // namespace
