#include "app/books/book_reader.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/books/book_cache.h"
#include "app/books/book_db.h"
#include "app/books/book_folder_testing.h"
#include "app/books/book_testing.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

std::vector<BookRow> numbered_rows(int count) {
    std::vector<BookRow> rows;
    for (int i = 1; i <= count; ++i) rows.push_back(book_row(i, 100 + i));
    return rows;
}

std::vector<std::string> page_keys(const Json& page) {
    std::vector<std::string> keys;
    for (const Json& entry : page["data"]) keys.push_back(entry["positionHash"]);
    return keys;
}

class BookReaderTest : public BookFolderTest {
  protected:
    Json page(const std::string& file, std::uint64_t offset, std::uint64_t limit) {
        auto result = book_query_page(file, offset, limit);
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().text());
        return result.ok() ? *result : Json();
    }
};

TEST_F(BookReaderTest, TheHeaderTestWantsTheSixteenBytesOfAnSqliteFile) {
    make_book(path("real.obk"), numbered_rows(1));
    write_file(path("short"), std::string("SQLite format 3", 15));
    write_file(path("text"), "SQLite format 3 and more");
    write_file(path("empty"), "");
    write_file(path("header"), std::string("SQLite format 3\0", 16));
    struct Case {
        std::string name;
        bool database;
    } cases[] = {{"real.obk", true}, {"header", true}, {"short", false},
                 {"text", false},    {"empty", false}, {"missing", false}};
    for (const Case& c : cases) EXPECT_EQ(is_sqlite_file(path(c.name)), c.database) << c.name;
}

TEST_F(BookReaderTest, PagesFollowTheTableOrderAndSayWhetherMoreMayFollow) {
    make_book(path(), numbered_rows(5));
    struct Case {
        std::uint64_t offset, limit;
        std::vector<std::string> keys;
        bool more;
    } cases[] = {
        {0, 2, {"1", "2"}, true},
        {2, 2, {"3", "4"}, true},
        {4, 2, {"5"}, false},
        {3, 2, {"4", "5"}, true},
        {5, 2, {}, false},
        {9, 2, {}, false},
        {0, 0, {}, true},
        {0, 100, {"1", "2", "3", "4", "5"}, false},
        {0, UINT64_MAX, {"1", "2", "3", "4", "5"}, false},
    };
    for (const Case& c : cases) {
        Json result = page(path(), c.offset, c.limit);
        EXPECT_EQ(result["success"], true);
        EXPECT_EQ(page_keys(result), c.keys) << c.offset << "+" << c.limit;
        EXPECT_EQ(result["hasMore"], c.more) << c.offset << "+" << c.limit;
    }
}

TEST_F(BookReaderTest, RowsMapByTheirStorageClass) {
    make_book(
        path(),
        {
            {std::int64_t{-1}, std::int64_t{43687}, std::int64_t{4294967297}, std::int64_t{7},
             std::int64_t{8}, std::int64_t{9}, std::int64_t{0}, Blob{"好棋"}, std::int64_t{12}},
            {Null{}, std::int64_t{1}, Null{}, Null{}, Null{}, Null{}, Null{}, Null{}, Null{}},
            {std::int64_t{2}, Null{}, Null{}, Null{}, Null{}, Null{}, Null{}, Null{}, Null{}},
            {std::string("3"), std::int64_t{1}, Null{}, Null{}, Null{}, Null{}, Null{}, Null{},
             Null{}},
            {std::int64_t{4}, std::int64_t{2}, Null{}, Null{}, Null{}, Null{}, Null{}, Null{},
             Null{}},
            {std::int64_t{5}, std::int64_t{3}, 2.75, std::string("x"), Blob{"b"}, Null{},
             std::string("0"), std::string("text memo"), 1.5},
            {std::int64_t{6}, std::int64_t{4}, Null{}, Null{}, Null{}, Null{}, Null{},
             Blob{"a\377b"}, Null{}},
            {std::int64_t{7}, std::int64_t{5}, Null{}, Null{}, Null{}, Null{}, Null{},
             std::int64_t{9}, Null{}},
        });
    Json data = page(path(), 0, 100)["data"];
    Json expected = Json::array({
        {{"positionHash", "-1"},
         {"moveCode", 43687},
         {"score", 1},
         {"countWin", 7},
         {"countDraw", 8},
         {"countLost", 9},
         {"valid", 0},
         {"memo", "好棋"},
         {"index", 12}},
    });
    for (BookEntry entry :
         {BookEntry{"4", 2, 0, 0, 0, 0, 1, "", 0}, BookEntry{"5", 3, 2, 0, 0, 0, 1, "", 1},
          BookEntry{"6", 4, 0, 0, 0, 0, 1, "a\uFFFDb", 0},
          BookEntry{"7", 5, 0, 0, 0, 0, 1, "", 0}}) {
        expected.push_back(book_entry_json(entry));
    }
    EXPECT_EQ(data, expected);
}

TEST_F(BookReaderTest, ARowLeftOutShortensThePageWhileLaterRowsExist) {
    make_book(path(), {book_row(1, 1), {Null{}, std::int64_t{2}}, book_row(3, 3)});
    Json first = page(path(), 0, 2);
    EXPECT_EQ(page_keys(first), std::vector<std::string>{"1"});
    EXPECT_EQ(first["hasMore"], false);
    EXPECT_EQ(page_keys(page(path(), 2, 2)), std::vector<std::string>{"3"});
}

TEST_F(BookReaderTest, StatisticsCountTheRowsAndMeasureTheFile) {
    make_book(path(), numbered_rows(7));
    auto stats = book_count_entries(path());
    ASSERT_TRUE(stats.ok()) << stats.error().text();
    EXPECT_EQ((*stats)["success"], true);
    EXPECT_EQ((*stats)["data"]["filePath"], path());
    EXPECT_EQ((*stats)["data"]["count"], 7);
    EXPECT_EQ((*stats)["data"]["size"], std::filesystem::file_size(path()));
}

TEST_F(BookReaderTest, FailuresNameTheirStep) {
    write_file(path("notes.obk"), "just some notes, long enough to pass for a header");
    make_book(path("old.obk"), {{std::int64_t{1}, std::int64_t{2}}}, {"vkey", "vmove"});
    TestDb(path("other.obk")).run("CREATE TABLE moves (vkey)");
    std::string missing = path("missing.obk");

    EXPECT_EQ(error_of(book_query_page(missing, 0, 10)), "文件不存在: " + missing);
    EXPECT_EQ(error_of(book_count_entries(missing)), "文件不存在: " + missing);
    EXPECT_EQ(error_of(book_query_page(std::string("a\0b", 3), 0, 10)),
              "文件不存在: " + std::string("a\0b", 3));
    // The page reader tests the header; the statistics reader does not.
    EXPECT_EQ(page(path("notes.obk"), 0, 10),
              Json({{"success", true}, {"data", Json::array()}, {"hasMore", false}}));
    EXPECT_EQ(error_of(book_count_entries(path("notes.obk"))),
              "COUNT查询失败: file is not a database");
    EXPECT_EQ(error_of(book_query_page(path("old.obk"), 0, 10)),
              "prepare失败: no such column: vscore");
    EXPECT_EQ((*book_count_entries(path("old.obk")))["data"]["count"], 1);
    // Without the memo and index columns a book cannot be paged, yet it counts and looks up.
    const std::vector<std::string> seven(kBookColumns.begin(), kBookColumns.begin() + 7);
    BookRow row = book_row(4, 40);
    row.resize(seven.size());
    make_book(path("short.obk"), {row}, seven);
    EXPECT_EQ(error_of(book_query_page(path("short.obk"), 0, 10)),
              "prepare失败: no such column: vmemo");
    EXPECT_EQ((*book_count_entries(path("short.obk")))["data"]["count"], 1);
    BookCache cache;
    auto found = book_lookup_position(cache, path("short.obk"), "4", nullptr);
    ASSERT_TRUE(found.ok()) << found.error().text();
    EXPECT_EQ((*found)["data"][0]["moveCode"], 40);
    EXPECT_EQ(error_of(book_query_page(path("other.obk"), 0, 10)),
              "prepare失败: no such table: bhobk");
    EXPECT_EQ(error_of(book_count_entries(path("other.obk"))),
              "COUNT查询失败: no such table: bhobk");
}

TEST_F(BookReaderTest, ABookIsNeverChangedNorCreated) {
    make_book(path(), numbered_rows(3));
    std::string before = read_file(path());
    ASSERT_TRUE(book_query_page(path(), 0, 10).ok());
    ASSERT_TRUE(book_count_entries(path()).ok());
    EXPECT_EQ(read_file(path()), before);
    EXPECT_FALSE(std::filesystem::exists(path() + "-journal"));
    EXPECT_FALSE(std::filesystem::exists(path() + "-wal"));
    auto opened = open_book(path("new.obk"));
    EXPECT_FALSE(opened.ok());
    EXPECT_FALSE(std::filesystem::exists(path("new.obk")));
}

TEST_F(BookReaderTest, AFileNameIsNeverReadAsAnAddress) {
    make_book(path("plain.obk"), numbered_rows(1));
    make_book(path("file:plain.obk"), numbered_rows(2));
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    Json listed = page("file:plain.obk", 0, 10);
    auto uri = book_count_entries("file:plain.obk?mode=rwc");
    std::filesystem::current_path(before);
    EXPECT_EQ(page_keys(listed), (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(uri.ok());
}

}  // namespace
}  // namespace tv
