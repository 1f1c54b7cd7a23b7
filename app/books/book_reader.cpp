#include "app/books/book_reader.h"

#include "app/books/book_columns.h"
#include "app/books/book_db.h"
#include "app/config/url_decode.h"

namespace tv {

namespace {

constexpr std::string_view kPageSql =
    "SELECT vkey, vmove, vscore, vwin, vdraw, vlost, vvalid, vmemo, vindex FROM bhobk LIMIT ? "
    "OFFSET ?";
constexpr std::string_view kCountSql = "SELECT COUNT(*) FROM bhobk";

enum PageColumn { kKey, kMove, kScore, kWin, kDraw, kLost, kValid, kMemo, kIndex };

std::int32_t low_bits_or(sqlite3_stmt* row, int column, std::int32_t fallback) {
    auto value = integer_column(row, column);
    return value ? low_32_bits(*value) : fallback;
}

std::string memo_column(sqlite3_stmt* row) {
    if (sqlite3_column_type(row, kMemo) != SQLITE_BLOB) return {};
    const void* bytes = sqlite3_column_blob(row, kMemo);
    int size = sqlite3_column_bytes(row, kMemo);
    if (!bytes || size <= 0) return {};
    return utf8_lossy(
        std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(size)));
}

// A row without a readable key or move is no book move of the page.
std::optional<BookEntry> page_entry(sqlite3_stmt* row) {
    auto key = integer_column(row, kKey);
    auto move = integer_column(row, kMove);
    if (!key || !move) return std::nullopt;
    BookEntry entry;
    entry.position_hash = std::to_string(*key);
    entry.move_code = *move;
    entry.score = low_bits_or(row, kScore, 0);
    entry.count_win = low_bits_or(row, kWin, 0);
    entry.count_draw = low_bits_or(row, kDraw, 0);
    entry.count_lost = low_bits_or(row, kLost, 0);
    entry.valid = low_bits_or(row, kValid, 1);
    entry.memo = memo_column(row);
    entry.index = low_bits_or(row, kIndex, 0);
    return entry;
}

Result<std::uint64_t> existing_file_size(const std::string& path) {
    auto size = book_file_size(path);
    if (!size) return AppError::sqlite("文件不存在: " + path);
    return size;
}

}  // namespace

Json book_entry_json(const BookEntry& entry) {
    return {{"positionHash", entry.position_hash},
            {"moveCode", entry.move_code},
            {"score", entry.score},
            {"countWin", entry.count_win},
            {"countDraw", entry.count_draw},
            {"countLost", entry.count_lost},
            {"valid", entry.valid},
            {"memo", entry.memo},
            {"index", entry.index}};
}

Result<Json> book_query_page(const std::string& path, std::uint64_t offset, std::uint64_t limit) {
    if (auto size = existing_file_size(path); !size) return std::move(size).error();
    Json data = Json::array();
    if (!is_sqlite_file(path)) return Json{{"success", true}, {"data", data}, {"hasMore", false}};

    auto db = open_book(path);
    if (!db) return std::move(db).error();
    auto statement = db->prepare(kPageSql);
    if (!statement) return AppError::sqlite("prepare失败: " + statement.error().text());
    sqlite3_stmt* rows = statement->get();
    if (sqlite3_bind_int64(rows, 1, static_cast<sqlite3_int64>(limit)) != SQLITE_OK ||
        sqlite3_bind_int64(rows, 2, static_cast<sqlite3_int64>(offset)) != SQLITE_OK) {
        return AppError::sqlite("query失败: " + db->error_text());
    }
    // A failing step ends the page with what it holds so far.
    while (sqlite3_step(rows) == SQLITE_ROW) {
        if (auto entry = page_entry(rows)) data.push_back(book_entry_json(*entry));
    }
    bool has_more = data.size() == limit;
    return Json{{"success", true}, {"data", std::move(data)}, {"hasMore", has_more}};
}

Result<Json> book_count_entries(const std::string& path) {
    if (auto size = existing_file_size(path); !size) return std::move(size).error();
    auto db = open_book(path);
    if (!db) return std::move(db).error();
    auto statement = db->prepare(kCountSql);
    if (!statement) return AppError::sqlite("COUNT查询失败: " + statement.error().text());
    sqlite3_stmt* row = statement->get();
    if (sqlite3_step(row) != SQLITE_ROW)
        return AppError::sqlite("COUNT查询失败: " + db->error_text());
    if (sqlite3_column_type(row, 0) != SQLITE_INTEGER) {
        return AppError::sqlite("COUNT查询失败: the count is not an integer");
    }
    std::int64_t count = sqlite3_column_int64(row, 0);
    auto size = book_file_size(path);
    if (!size) return AppError::sqlite("获取文件大小失败: " + size.error().text());
    return Json{{"success", true},
                {"data", {{"filePath", path}, {"count", count}, {"size", *size}}}};
}

}  // namespace tv
