#include "app/books/book_cache.h"

#include <bit>
#include <charconv>
#include <chrono>
#include <optional>
#include <utility>

#include "app/books/book_columns.h"
#include "app/books/book_db.h"
#include "app/books/book_params.h"
#include "app/books/book_reader.h"
#include "app/shell/unicode_space.h"

namespace tv {

namespace {

constexpr std::string_view kLoadSql =
    "SELECT vkey, vmove, vscore, vwin, vdraw, vlost, vvalid FROM bhobk";
constexpr std::uint64_t kDefaultLookupLimit = 1000;

enum LoadColumn { kKey, kMove, kScore, kWin, kDraw, kLost, kValid };
constexpr const char* kLoadColumnNames[] = {"vkey",  "vmove", "vscore", "vwin",
                                            "vdraw", "vlost", "vvalid"};

const char* storage_name(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "Integer";
        case SQLITE_FLOAT:
            return "Real";
        case SQLITE_TEXT:
            return "Text";
        case SQLITE_BLOB:
            return "Blob";
        default:
            return "Null";
    }
}

std::string wrong_type_text(sqlite3_stmt* row, int column) {
    return std::string("Invalid column type ") + storage_name(sqlite3_column_type(row, column)) +
           " at index: " + std::to_string(column) + ", name: " + kLoadColumnNames[column];
}

// The keys a row is filed under: none for a NULL, TEXT or BLOB key; a REAL key under its bit
// pattern and, when it is a whole number in 0..2^64, under that number as well.
std::vector<std::int64_t> row_keys(sqlite3_stmt* row) {
    switch (sqlite3_column_type(row, kKey)) {
        case SQLITE_INTEGER:
            return {sqlite3_column_int64(row, kKey)};
        case SQLITE_FLOAT: {
            double value = sqlite3_column_double(row, kKey);
            std::vector<std::int64_t> keys{std::bit_cast<std::int64_t>(value)};
            if (value >= 0 && value <= 18446744073709551616.0 && value == std::trunc(value)) {
                std::uint64_t whole = value >= 18446744073709551616.0
                                          ? UINT64_MAX
                                          : static_cast<std::uint64_t>(value);
                auto second = static_cast<std::int64_t>(whole);
                // 0.0 has the pattern 0: one key, so the move is not listed twice.
                if (second != keys.front()) keys.push_back(second);
            }
            return keys;
        }
        default:
            return {};
    }
}

// NULL reads as 0; TEXT and BLOB have no number.
std::optional<std::int64_t> number_or_zero(sqlite3_stmt* row, int column) {
    if (sqlite3_column_type(row, column) == SQLITE_NULL) return 0;
    return integer_column(row, column);
}

struct FiledMove {
    std::int64_t key;
    IndexedMove move;
};

// Groups the moves by key, each key's moves keeping their table order.
BookIndex build_index(const std::vector<FiledMove>& filed) {
    std::unordered_map<std::int64_t, BookIndex::Run> runs;
    for (const FiledMove& f : filed) ++runs[f.key].count;
    std::size_t next = 0;
    for (auto& [key, run] : runs) {
        run.begin = next;
        next += run.count;
        run.count = 0;
    }
    std::vector<IndexedMove> moves(filed.size());
    for (const FiledMove& f : filed) {
        BookIndex::Run& run = runs[f.key];
        moves[run.begin + run.count++] = f.move;
    }
    return BookIndex(std::move(runs), std::move(moves));
}

Result<BookIndex> load_index(const std::string& path) {
    auto db = open_book(path);
    if (!db) return std::move(db).error();
    auto statement = db->prepare(kLoadSql);
    if (!statement) return AppError::sqlite("prepare失败: " + statement.error().text());
    sqlite3_stmt* row = statement->get();
    std::vector<FiledMove> filed;
    for (;;) {
        int step = sqlite3_step(row);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) return AppError::sqlite("读行失败: " + db->error_text());
        std::int64_t numbers[kValid];
        for (int column = kMove; column < kValid; ++column) {
            auto value = number_or_zero(row, column);
            if (!value) return AppError::sqlite("读行失败: " + wrong_type_text(row, column));
            numbers[column] = *value;
        }
        auto valid = number_or_zero(row, kValid);
        IndexedMove move{numbers[kMove],
                         low_32_bits(numbers[kScore]),
                         low_32_bits(numbers[kWin]),
                         low_32_bits(numbers[kDraw]),
                         low_32_bits(numbers[kLost]),
                         valid ? low_32_bits(*valid) : 1};
        for (std::int64_t key : row_keys(row)) filed.push_back({key, move});
    }
    return build_index(filed);
}

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Unsigned decimal with an optional "+", taken as its 64-bit pattern; else signed decimal.
std::optional<std::int64_t> parse_position_key(std::string_view text) {
    bool negative = text.starts_with('-');
    if (text.starts_with('+') || negative) text.remove_prefix(1);
    if (!all_digits(text)) return std::nullopt;
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!negative) return static_cast<std::int64_t>(magnitude);
    if (magnitude > 9223372036854775808ULL) return std::nullopt;
    return static_cast<std::int64_t>(0 - magnitude);
}

Json no_moves() {
    return {{"success", true}, {"data", Json::array()}};
}

}  // namespace

std::span<const IndexedMove> BookIndex::moves_of(std::int64_t key) const {
    auto found = runs_.find(key);
    if (found == runs_.end()) return {};
    return std::span<const IndexedMove>(moves_).subspan(found->second.begin, found->second.count);
}

std::size_t BookIndex::memory_bytes() const {
    // A node of the map holds its pair and the pointer to the next node.
    constexpr std::size_t node = sizeof(std::pair<const std::int64_t, Run>) + sizeof(void*);
    return moves_.capacity() * sizeof(IndexedMove) + runs_.size() * node +
           runs_.bucket_count() * sizeof(void*);
}

BookCache& book_cache() {
    static BookCache* cache = new BookCache();
    return *cache;
}

Result<std::shared_ptr<const BookIndex>> book_load_cached(BookCache& cache,
                                                          const std::string& path) {
    auto guard = cache.lock();
    if (!guard) return AppError::sqlite("缓存锁获取失败: " + guard.error().text());
    auto& books = **guard;
    if (auto found = books.find(path); found != books.end()) return found->second;
    auto index = load_index(path);
    if (!index) return std::move(index).error();
    auto shared = std::make_shared<const BookIndex>(std::move(*index));
    books.emplace(path, shared);
    return shared;
}

void book_cache_clear(BookCache& cache) {
    if (auto guard = cache.lock()) (*guard)->clear();
}

Result<Json> book_warmup(BookCache& cache, const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    auto index = book_load_cached(cache, path);
    if (!index) return std::move(index).error();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    return Json{{"ms", ms}, {"entries", (*index)->entries()}};
}

Result<Json> book_lookup_position(BookCache& cache, const std::string& path,
                                  std::string_view position, const Json& options) {
    if (!book_file_size(path)) return AppError::sqlite("文件不存在: " + path);
    if (!is_sqlite_file(path)) return no_moves();
    std::uint64_t limit = non_negative_member_or(options, "limit", kDefaultLookupLimit);
    auto key = parse_position_key(trim_unicode_space(position));
    if (!key) return no_moves();
    auto index = book_load_cached(cache, path);
    if (!index) return std::move(index).error();

    auto moves = (*index)->moves_of(*key);
    Json data = Json::array();
    std::string hash = std::to_string(static_cast<std::uint64_t>(*key));
    for (std::size_t i = 0; i < moves.size() && i < limit; ++i) {
        const IndexedMove& m = moves[i];
        BookEntry entry{hash, m.move, m.score, m.win, m.draw, m.lost, m.valid, "", 0};
        data.push_back(book_entry_json(entry));
    }
    return Json{{"success", true}, {"data", std::move(data)}};
}

}  // namespace tv
