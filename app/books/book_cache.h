// The in-memory index of whole books and the one process-wide cache of them, keyed by the path
// text as given: the first lookup of a book reads its table once, later lookups only hash.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/shell/app_error.h"
#include "app/shell/guarded.h"
#include "app/shell/json_store.h"

namespace tv {

struct IndexedMove {
    std::int64_t move;
    std::int32_t score;
    std::int32_t win;
    std::int32_t draw;
    std::int32_t lost;
    std::int32_t valid;
};

// Position key to its moves in table order; immutable once built. The moves of all keys sit in
// one array, each key owning one run of it.
class BookIndex {
  public:
    struct Run {
        std::size_t begin = 0;
        std::size_t count = 0;
    };

    BookIndex(std::unordered_map<std::int64_t, Run> runs, std::vector<IndexedMove> moves)
        : runs_(std::move(runs)), moves_(std::move(moves)) {}

    std::span<const IndexedMove> moves_of(std::int64_t key) const;
    // The number of distinct keys.
    std::size_t entries() const { return runs_.size(); }
    // Bytes held by the moves and the map's nodes and buckets (an estimate of the allocations).
    std::size_t memory_bytes() const;

  private:
    std::unordered_map<std::int64_t, Run> runs_;
    std::vector<IndexedMove> moves_;
};

using BookCache = Guarded<std::map<std::string, std::shared_ptr<const BookIndex>, std::less<>>>;

// The cache of the process: created empty on first use, never freed.
BookCache& book_cache();

// The book's index, read from the file and cached unless the path is cached already; the load
// runs under the cache lock, so one book is read once however many ask. Errors (Sqlite):
// "缓存锁获取失败: ", "打开数据库失败: ", "prepare失败: ", "读行失败: "; nothing is cached then.
Result<std::shared_ptr<const BookIndex>> book_load_cached(BookCache& cache,
                                                          const std::string& path);

// Drops every cached index; a poisoned cache lock leaves it alone.
void book_cache_clear(BookCache& cache);

// Loads the book as book_load_cached does and gives {ms, entries}: the whole milliseconds the
// load took, lock wait included, and the index's distinct keys.
Result<Json> book_warmup(BookCache& cache, const std::string& path);

// The book moves of the position whose key is the decimal text `position`: {success, data}.
// A missing file is "文件不存在: "; a file that is no database or a text that is no key gives
// an empty data without loading the book. `options.limit`, a non-negative integer, caps the
// moves (1000 otherwise).
Result<Json> book_lookup_position(BookCache& cache, const std::string& path,
                                  std::string_view position, const Json& options);

}  // namespace tv
