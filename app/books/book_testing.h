// Opening books for tests, built with SQLite itself: each value is bound with its own storage
// class into columns without a declared type, so a REAL or a TEXT stays as given.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tv {

struct Blob {
    std::string bytes;
};
struct Null {};

using BookCell = std::variant<Null, std::int64_t, double, std::string, Blob>;
using BookRow = std::vector<BookCell>;

inline const std::vector<std::string> kBookColumns = {"vkey",  "vmove",  "vscore", "vwin",  "vdraw",
                                                      "vlost", "vvalid", "vmemo",  "vindex"};

// A row of the nine columns with integers everywhere and the memo as a BLOB.
inline BookRow book_row(std::int64_t key, std::int64_t move, std::int64_t score = 0,
                        std::string memo = "", std::int64_t index = 0) {
    return {key,
            move,
            score,
            std::int64_t{1},
            std::int64_t{2},
            std::int64_t{3},
            std::int64_t{1},
            Blob{std::move(memo)},
            index};
}

class TestDb {
  public:
    explicit TestDb(const std::filesystem::path& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) fail("open");
    }
    ~TestDb() { sqlite3_close(db_); }
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    void run(const std::string& sql) {
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }

    void insert(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<BookRow>& rows) {
        std::string names, marks;
        for (const std::string& column : columns) {
            names += (names.empty() ? "" : ", ") + column;
            marks += marks.empty() ? "?" : ", ?";
        }
        std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK) fail(sql);
        for (const BookRow& row : rows) {
            for (std::size_t i = 0; i < row.size(); ++i)
                bind(insert, static_cast<int>(i) + 1, row[i]);
            if (sqlite3_step(insert) != SQLITE_DONE) fail("insert");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }

  private:
    static void bind(sqlite3_stmt* statement, int at, const BookCell& cell) {
        if (auto* i = std::get_if<std::int64_t>(&cell)) sqlite3_bind_int64(statement, at, *i);
        if (auto* d = std::get_if<double>(&cell)) sqlite3_bind_double(statement, at, *d);
        if (auto* t = std::get_if<std::string>(&cell)) {
            sqlite3_bind_text(statement, at, t->data(), static_cast<int>(t->size()),
                              SQLITE_TRANSIENT);
        }
        if (auto* b = std::get_if<Blob>(&cell)) {
            sqlite3_bind_blob(statement, at, b->bytes.data(), static_cast<int>(b->bytes.size()),
                              SQLITE_TRANSIENT);
        }
        if (std::holds_alternative<Null>(cell)) sqlite3_bind_null(statement, at);
    }
    [[noreturn]] void fail(const std::string& what) {
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
};

// A book whose table `bhobk` has `columns` (untyped) and `rows`, written in one transaction.
inline void make_book(const std::filesystem::path& path, const std::vector<BookRow>& rows,
                      const std::vector<std::string>& columns = kBookColumns) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    TestDb db(path);
    std::string names;
    for (const std::string& column : columns) names += (names.empty() ? "" : ", ") + column;
    db.run("CREATE TABLE bhobk (" + names + ")");
    db.run("BEGIN");
    db.insert("bhobk", columns, rows);
    db.run("COMMIT");
}

}  // namespace tv
