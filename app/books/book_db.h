// The read-only side of opening-book files: the header test, the file's metadata and one
// connection per reader call, opened so that a book can neither change nor run code.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "app/shell/app_error.h"

namespace tv {

// True when the file starts with "SQLite format 3" and a zero byte; false on any failure.
bool is_sqlite_file(const std::string& path);

// The file's length, following links, or the system's error text (a path holding NUL cannot
// name a file).
Result<std::uint64_t> book_file_size(const std::string& path);

// A prepared statement, finalised with its owner.
class BookStatement {
  public:
    explicit BookStatement(sqlite3_stmt* statement) : statement_(statement) {}
    BookStatement(BookStatement&& other) noexcept;
    BookStatement& operator=(BookStatement&&) = delete;
    ~BookStatement();

    sqlite3_stmt* get() const { return statement_; }

  private:
    sqlite3_stmt* statement_;
};

// One read-only connection, closed with its owner.
class BookDb {
  public:
    explicit BookDb(sqlite3* db) : db_(db) {}
    BookDb(BookDb&& other) noexcept;
    BookDb& operator=(BookDb&&) = delete;
    ~BookDb();

    // The statement, or the library's error text.
    Result<BookStatement> prepare(std::string_view sql) const;
    std::string error_text() const { return sqlite3_errmsg(db_); }

  private:
    sqlite3* db_;
};

// Opens the book read-only, with schemas untrusted, defensive mode on and extensions off. A name
// beginning "file:" names a file, never a URI. Error: "打开数据库失败: " + the library's text.
Result<BookDb> open_book(const std::string& path);

}  // namespace tv
