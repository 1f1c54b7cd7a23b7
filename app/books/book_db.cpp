#include "app/books/book_db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tv {

namespace {

constexpr char kHeader[16] = "SQLite format 3";

bool holds_nul(const std::string& path) {
    return path.find('\0') != std::string::npos;
}

}  // namespace

bool is_sqlite_file(const std::string& path) {
    if (holds_nul(path)) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return got == sizeof bytes && std::memcmp(bytes, kHeader, sizeof bytes) == 0;
}

Result<std::uint64_t> book_file_size(const std::string& path) {
    if (holds_nul(path)) return AppError::io(os_error_text(EINVAL));
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return AppError::io(os_error_text(errno));
    return static_cast<std::uint64_t>(info.st_size);
}

BookStatement::BookStatement(BookStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)) {}

BookStatement::~BookStatement() {
    sqlite3_finalize(statement_);
}

BookDb::BookDb(BookDb&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

BookDb::~BookDb() {
    sqlite3_close_v2(db_);
}

Result<BookStatement> BookDb::prepare(std::string_view sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        return AppError::sqlite(error_text());
    }
    return BookStatement(statement);
}

Result<BookDb> open_book(const std::string& path) {
    if (holds_nul(path)) return AppError::sqlite("文件不存在: " + path);
    // The library reads a "file:" name as a URI whatever the flags say; "./" keeps it a file.
    std::string name = path.starts_with("file:") ? "./" + path : path;
    sqlite3* raw = nullptr;
    int code = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    BookDb db(raw);
    if (code != SQLITE_OK) {
        return AppError::sqlite("打开数据库失败: " +
                                std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code)));
    }
    // A book is someone else's file: its schema may not call functions with side effects, and
    // nothing it holds may load code or get round the read-only opening.
    int done = 0;
    bool set = sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &done) == SQLITE_OK &&
               sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, &done) == SQLITE_OK &&
               sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &done) == SQLITE_OK;
    if (!set) return AppError::sqlite("打开数据库失败: " + db.error_text());
    return db;
}

}  // namespace tv
