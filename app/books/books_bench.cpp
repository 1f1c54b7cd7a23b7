// The lookup of a position in a cached book of a million rows, metadata and header read included;
// the cold load and the index's memory are printed once beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "app/books/book_cache.h"
#include "app/books/book_testing.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

constexpr int kRows = 1'000'000;
constexpr int kMovesPerPosition = 4;

struct MillionRowBook {
    MillionRowBook() {
        std::mt19937_64 random(20261231);
        std::vector<BookRow> rows;
        rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            if (i % kMovesPerPosition == 0) keys.push_back(static_cast<std::int64_t>(random()));
            rows.push_back({keys.back(), std::int64_t{170 * 256 + 167}, std::int64_t{i % 300},
                            std::int64_t{5}, std::int64_t{3}, std::int64_t{2}, std::int64_t{1},
                            Blob{}, std::int64_t{i}});
        }
        make_book(path(), rows);

        auto start = std::chrono::steady_clock::now();
        auto index = book_load_cached(cache, path());
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!index) {
            std::fprintf(stderr, "load failed: %s\n", index.error().text().c_str());
            std::exit(1);
        }
        std::printf("cold load of %d rows: %.3f s; index: %zu keys, %.1f MiB\n", kRows, seconds,
                    (*index)->entries(), (*index)->memory_bytes() / (1024.0 * 1024.0));
    }
    std::string path() const { return (folder.path() / "million.obk").string(); }

    TempFolder folder;
    BookCache cache;
    std::vector<std::int64_t> keys;
};

void BM_WarmLookup(benchmark::State& state) {
    static MillionRowBook book;
    std::size_t next = 0;
    for (auto _ : state) {
        std::string position =
            std::to_string(static_cast<std::uint64_t>(book.keys[next++ % book.keys.size()]));
        auto result = book_lookup_position(book.cache, book.path(), position, nullptr);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_WarmLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tv

BENCHMARK_MAIN();
