// The two readers that work on a book file directly: pages of the table in table order for the
// book browser, and the table's statistics. Every failure is of kind Sqlite.
#pragma once

#include <cstdint>
#include <string>

#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

// One book move as the interface receives it.
struct BookEntry {
    std::string position_hash;  // decimal digits: signed in pages, unsigned in lookups
    std::int64_t move_code = 0;
    std::int32_t score = 0;
    std::int32_t count_win = 0;
    std::int32_t count_draw = 0;
    std::int32_t count_lost = 0;
    std::int32_t valid = 1;
    std::string memo;
    std::int32_t index = 0;
};

Json book_entry_json(const BookEntry& entry);

// Rows `offset` onward, at most `limit` of them: {success, data, hasMore}. A file without the
// SQLite header gives an empty page. Errors: "文件不存在: ", "打开数据库失败: ", "prepare失败: ",
// "query失败: ".
Result<Json> book_query_page(const std::string& path, std::uint64_t offset, std::uint64_t limit);

// {success, data: {filePath, count, size}}. Errors: "文件不存在: ", "打开数据库失败: ",
// "COUNT查询失败: ", "获取文件大小失败: ".
Result<Json> book_count_entries(const std::string& path);

}  // namespace tv
