#include "app/books/book_cache.h"

#include <bit>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "app/books/book_folder_testing.h"
#include "app/books/book_testing.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

BookRow move_row(BookCell key, BookCell move, BookCell score = std::int64_t{0},
                 BookCell valid = std::int64_t{1}) {
    return {std::move(key),  std::move(move), std::move(score), std::int64_t{1},
            std::int64_t{2}, std::int64_t{3}, std::move(valid)};
}

std::vector<std::int64_t> found_moves(const Json& result) {
    std::vector<std::int64_t> moves;
    for (const Json& entry : result["data"]) moves.push_back(entry["moveCode"]);
    return moves;
}

void poison(BookCache& cache) {
    try {
        auto guard = cache.lock();
        throw std::runtime_error("a load failed");
    } catch (const std::runtime_error&) {
    }
}

class BookCacheTest : public BookFolderTest {
  protected:
    Json lookup(const std::string& position, const Json& options = nullptr) {
        auto result = book_lookup_position(cache_, path(), position, options);
        EXPECT_TRUE(result.ok()) << position << ": " << (result.ok() ? "" : result.error().text());
        return result.ok() ? *result : Json();
    }
    std::size_t cached() {
        auto guard = cache_.lock();
        return guard.ok() ? (*guard)->size() : 0;
    }

    BookCache cache_;
};

TEST_F(BookCacheTest, KeysParseUnsignedThenSigned) {
    make_book(path(), {move_row(std::int64_t{123}, std::int64_t{1}),
                       move_row(std::int64_t{-1}, std::int64_t{2}),
                       move_row(std::int64_t{INT64_MIN}, std::int64_t{3}),
                       move_row(std::int64_t{123}, std::int64_t{4})});
    struct Case {
        std::string position;
        std::vector<std::int64_t> moves;
        std::string hash;
    } cases[] = {
        {"123", {1, 4}, "123"},
        {"+123", {1, 4}, "123"},
        {" 123 ", {1, 4}, "123"},
        {"\u3000\t123\u00A0\n", {1, 4}, "123"},
        {"18446744073709551615", {2}, "18446744073709551615"},
        {"-1", {2}, "18446744073709551615"},
        {"9223372036854775808", {3}, "9223372036854775808"},
        {"-9223372036854775808", {3}, "9223372036854775808"},
        {"124", {}, ""},
    };
    for (const Case& c : cases) {
        Json result = lookup(c.position);
        EXPECT_EQ(result["success"], true);
        EXPECT_EQ(found_moves(result), c.moves) << c.position;
        for (const Json& entry : result["data"]) {
            EXPECT_EQ(entry["positionHash"], c.hash) << c.position;
            EXPECT_EQ(entry["memo"], "");
            EXPECT_EQ(entry["index"], 0);
        }
    }
}

TEST_F(BookCacheTest, TextThatIsNoKeyAnswersEmptyWithoutLoading) {
    make_book(path(), {move_row(std::int64_t{1}, std::int64_t{1})});
    for (std::string position : {"abc", "-", "+", "", "   ", "+-1", "--1", "1 2",
                                 "18446744073709551616", "-9223372036854775809", "0x10", "１２"}) {
        EXPECT_EQ(lookup(position), Json({{"success", true}, {"data", Json::array()}})) << position;
    }
    EXPECT_EQ(cached(), 0u);
}

TEST_F(BookCacheTest, TheLimitTakesTheFirstMovesInTableOrder) {
    make_book(path(), {move_row(std::int64_t{9}, std::int64_t{30}),
                       move_row(std::int64_t{9}, std::int64_t{10}),
                       move_row(std::int64_t{9}, std::int64_t{20})});
    struct Case {
        Json options;
        std::vector<std::int64_t> moves;
    } cases[] = {
        {nullptr, {30, 10, 20}},
        {Json::object(), {30, 10, 20}},
        {{{"limit", -5}}, {30, 10, 20}},
        {{{"limit", 2.5}}, {30, 10, 20}},
        {{{"limit", "2"}}, {30, 10, 20}},
        {Json::array({2}), {30, 10, 20}},
        {{{"limit", 0}}, {}},
        {{{"limit", 2}}, {30, 10}},
        {{{"limit", 5}}, {30, 10, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found_moves(lookup("9", c.options)), c.moves) << c.options;
}

TEST_F(BookCacheTest, ColumnsConvertByTheirStorageClass) {
    double five = 5.0, five_and_half = 5.5;
    auto pattern = [](double value) {
        return std::to_string(static_cast<std::uint64_t>(std::bit_cast<std::int64_t>(value)));
    };
    make_book(path(),
              {
                  move_row(five, std::int64_t{1}),
                  move_row(five_and_half, std::int64_t{2}),
                  move_row(std::int64_t{7}, 3.9, -2.9, Null{}),
                  move_row(std::int64_t{7}, Null{}, std::int64_t{4294967297}, std::string("0")),
                  move_row(std::int64_t{7}, 1e300, Null{}, -1e300),
                  move_row(std::string("7"), std::int64_t{99}),
                  move_row(Null{}, std::int64_t{98}),
                  move_row(0.0, std::int64_t{97}),
              });
    EXPECT_EQ(found_moves(lookup("5")), std::vector<std::int64_t>{1});
    EXPECT_EQ(found_moves(lookup(pattern(five))), std::vector<std::int64_t>{1});
    EXPECT_EQ(found_moves(lookup(pattern(five_and_half))), std::vector<std::int64_t>{2});
    EXPECT_EQ(found_moves(lookup("0")), std::vector<std::int64_t>{97});

    Json seven = lookup("7")["data"];
    ASSERT_EQ(seven.size(), 3u) << seven;
    EXPECT_EQ(seven[0]["moveCode"], 3);
    EXPECT_EQ(seven[0]["score"], -2);
    EXPECT_EQ(seven[0]["valid"], 0);  // NULL: 0 here, 1 in pages
    EXPECT_EQ(seven[1]["moveCode"], 0);
    EXPECT_EQ(seven[1]["score"], 1);
    EXPECT_EQ(seven[1]["valid"], 1);  // TEXT
    EXPECT_EQ(seven[2]["moveCode"], INT64_MAX);
    EXPECT_EQ(seven[2]["valid"], 0);
    EXPECT_EQ(seven[2]["countWin"], 1);
}

TEST_F(BookCacheTest, AWholeBookIsReadOnceAndAnswersFromMemory) {
    make_book(path(), {move_row(std::int64_t{1}, std::int64_t{1}),
                       move_row(std::int64_t{2}, std::int64_t{2}),
                       move_row(std::int64_t{1}, std::int64_t{3})});
    auto first = book_warmup(cache_, path());
    ASSERT_TRUE(first.ok());
    EXPECT_EQ((*first)["entries"], 2);
    EXPECT_TRUE((*first)["ms"].is_number_integer());
    make_book(path(), {move_row(std::int64_t{1}, std::int64_t{8})});
    auto second = book_warmup(cache_, path());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ((*second)["entries"], 2);
    EXPECT_EQ(found_moves(lookup("1")), (std::vector<std::int64_t>{1, 3}));
    book_cache_clear(cache_);
    EXPECT_EQ(cached(), 0u);
    EXPECT_EQ(found_moves(lookup("1")), std::vector<std::int64_t>{8});
}

TEST_F(BookCacheTest, TwoThreadsAskingForOneBookLoadItOnce) {
    std::vector<BookRow> rows;
    for (int i = 0; i < 20000; ++i)
        rows.push_back(move_row(std::int64_t{i % 500}, std::int64_t{i}));
    make_book(path(), rows);
    std::shared_ptr<const BookIndex> seen[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = std::thread([&, i] { seen[i] = *book_load_cached(cache_, path()); });
    }
    for (std::thread& t : threads) t.join();
    ASSERT_TRUE(seen[0]);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0]->entries(), 500u);
    EXPECT_EQ(cached(), 1u);
}

TEST_F(BookCacheTest, ABrokenBookFailsClearlyLeavesTheCacheAndIsTriedAgain) {
    std::vector<BookRow> many;
    for (int i = 0; i < 3000; ++i) many.push_back(move_row(std::int64_t{i}, std::int64_t{i}));
    make_book(path("whole.obk"), many);
    std::string whole = read_file(path("whole.obk"));
    ASSERT_GT(whole.size(), 3 * 4096u);
    std::string overwritten = whole;
    std::fill(overwritten.begin() + 4096, overwritten.begin() + 8192, '\x5a');

    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        std::string error;
    } cases[] = {
        {"half", [&](auto& p) { write_file(p, whole.substr(0, whole.size() / 2)); },
         "prepare失败: database disk image is malformed"},
        {"page", [&](auto& p) { write_file(p, overwritten); },
         "读行失败: database disk image is malformed"},
        {"empty", [](auto& p) { write_file(p, ""); }, "prepare失败: no such table: bhobk"},
        {"missing", [](auto&) {}, "打开数据库失败: unable to open database file"},
        {"view",
         [](auto& p) {
             TestDb db(p);
             db.run("CREATE TABLE t (a)");
             db.run(
                 "CREATE VIEW bhobk AS SELECT load_extension('x') AS vkey, 1 AS vmove, "
                 "1 AS vscore, 1 AS vwin, 1 AS vdraw, 1 AS vlost, 1 AS vvalid FROM t");
         },
         "prepare失败: unsafe use of load_extension()"},
        {"text move",
         [](auto& p) {
             make_book(p, {move_row(std::int64_t{1}, std::int64_t{1}),
                           move_row(std::int64_t{2}, std::string("h2e2"))});
         },
         "读行失败: Invalid column type Text at index: 1, name: vmove"},
        {"no valid",
         [](auto& p) {
             make_book(p, {{std::int64_t{1}, std::int64_t{1}}},
                       {"vkey", "vmove", "vscore", "vwin", "vdraw", "vlost"});
         },
         "prepare失败: no such column: vvalid"},
    };
    ASSERT_TRUE(book_warmup(cache_, path("whole.obk")).ok());
    for (const Case& c : cases) {
        std::string book = path(c.name + ".obk");
        c.make(book);
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(error_of(book_warmup(cache_, book)), c.error) << c.name;
            EXPECT_EQ(cached(), 1u) << c.name;
        }
        make_book(book, {move_row(std::int64_t{5}, std::int64_t{6})});
        EXPECT_EQ(found_moves(*book_lookup_position(cache_, book, "5", nullptr)),
                  std::vector<std::int64_t>{6})
            << c.name;
        book_cache_clear(cache_);
        ASSERT_TRUE(book_warmup(cache_, path("whole.obk")).ok());
    }
}

TEST_F(BookCacheTest, ALookupTestsTheFileBeforeItLoads) {
    write_file(path("notes.obk"), "not a database at all, just notes");
    make_book(path(), {move_row(std::int64_t{1}, std::string("h2e2"))});
    EXPECT_EQ(error_of(book_lookup_position(cache_, path("missing.obk"), "1", nullptr)),
              "文件不存在: " + path("missing.obk"));
    EXPECT_EQ(*book_lookup_position(cache_, path("notes.obk"), "1", nullptr),
              Json({{"success", true}, {"data", Json::array()}}));
    // A table that cannot load fails every lookup of the book, whatever the key.
    for (std::string position : {"1", "2"}) {
        EXPECT_EQ(error_of(book_lookup_position(cache_, path(), position, nullptr)),
                  "读行失败: Invalid column type Text at index: 1, name: vmove");
    }
    EXPECT_EQ(cached(), 0u);
}

TEST_F(BookCacheTest, APoisonedCacheLockRefusesLoadsAndClearsNothing) {
    make_book(path(), {move_row(std::int64_t{1}, std::int64_t{1})});
    poison(cache_);
    std::string text = "缓存锁获取失败: poisoned lock: another task failed inside";
    EXPECT_EQ(error_of(book_warmup(cache_, path())), text);
    EXPECT_EQ(error_of(book_lookup_position(cache_, path(), "1", nullptr)), text);
    book_cache_clear(cache_);
    EXPECT_EQ(error_of(book_lookup_position(cache_, path(), "1", nullptr)), text);
    // Answers that need no load still come.
    EXPECT_EQ(*book_lookup_position(cache_, path(), "abc", nullptr),
              Json({{"success", true}, {"data", Json::array()}}));
}

}  // namespace
}  // namespace tv
