// How long a net takes to decode and to load, per file form (the 128-wide version 1 fixture).

#include <benchmark/benchmark.h>

#include "engine/net/net_compressed.h"
#include "engine/net/net_load.h"
#include "engine/net/net_testing.h"

namespace {

void decode(benchmark::State& state, const char* name) {
    const auto data = jq_testing::read_bytes(std::string(JQ_TEST_NET_DIR) + name);
    std::vector<std::uint8_t> image;
    for (auto _ : state) {
        if (!jq::decode_compressed_net(data.data(), data.size(), image))
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * image.size()));
}
BENCHMARK_CAPTURE(decode, leb128, "random_v1.L.nnue")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, range_coded, "random_v1.Z.nnue")->Unit(benchmark::kMillisecond);

void load(benchmark::State& state, const char* name) {
    const std::string path = std::string(JQ_TEST_NET_DIR) + name;
    for (auto _ : state)
        if (!jq::load_net(path)) state.SkipWithError("loading failed");
}
BENCHMARK_CAPTURE(load, raw, "random_v1.nnue")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, range_coded, "random_v1.Z.nnue")->Unit(benchmark::kMillisecond);

}  // namespace
