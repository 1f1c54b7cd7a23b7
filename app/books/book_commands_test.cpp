#include "app/books/book_commands.h"

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "app/books/book_testing.h"
#include "app/shell/app_handle_fake.h"
#include "app/shell/router_testing.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

constexpr std::string_view kPoisoned = "poisoned lock: another task failed inside";

template <class Lockable>
void poison(Lockable& lockable) {
    try {
        auto guard = lockable.lock();
        throw std::runtime_error("a command failed inside");
    } catch (const std::runtime_error&) {
    }
}

// True when `lockable` can be locked within a second (a lock left held would block for ever).
template <class Lockable>
bool released(Lockable& lockable) {
    auto taken = std::make_shared<std::promise<void>>();
    auto future = taken->get_future();
    std::thread([&lockable, taken] {
        auto guard = lockable.lock();
        taken->set_value();
    }).detach();
    return future.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
}

std::vector<Json> rows_of(const Json& result) {
    return result.is_object() ? result["data"].get<std::vector<Json>>() : std::vector<Json>{};
}

// The book commands behind a router, over a fresh folder, state and cache.
struct BookApp {
    BookApp() : runtime_(2), router_(runtime_) {
        register_book_commands(router_, cache_);
        state_ = new_app_state(folder_.path() / "data", &runtime_);
        app_.app_state = state_;
        app_.resources = folder_.path();
        router_.manage(state_);
        router_.set_app(&app_);
    }

    Reply call(std::string_view name, Json args = Json::object()) {
        return invoke_and_wait(router_, name, std::move(args));
    }
    Json result(std::string_view name, Json args = Json::object()) {
        return invoke_result(router_, name, std::move(args));
    }
    // The message of a refused call.
    std::string refusal(std::string_view name, Json args = Json::object()) {
        Reply reply = call(name, std::move(args));
        EXPECT_FALSE(reply.ok) << name << ": " << reply.json;
        return Json::parse(reply.json).get<std::string>();
    }
    std::string book_in_folder(const std::string& name, int rows) {
        std::vector<BookRow> table;
        for (int i = 1; i <= rows; ++i) table.push_back(book_row(i, 1000 + i));
        std::string file = (folder_.path() / "books" / name).string();
        make_book(file, table);
        return file;
    }
    Json stored_library() { return (*state_->library_store.lock())->value; }
    std::size_t cached() {
        auto guard = cache_.lock();
        return guard.ok() ? (*guard)->size() : 0;
    }
    bool all_released() {
        return released(state_->library_store) && released(state_->book_lock) && released(cache_);
    }

    TempFolder folder_;
    Runtime runtime_;
    Router router_;
    BookCache cache_;
    std::shared_ptr<AppState> state_;
    FakeAppHandle app_;
};

class BookCommandsTest : public ::testing::Test, public BookApp {};

TEST_F(BookCommandsTest, BooksOfTheBooksFolderAreFoundAndAnswerLookups) {
    std::string book = book_in_folder("main.obk", 3);
    Json list = result("book_refresh");
    EXPECT_EQ(list, Json::array({{{"path", book}}}));
    EXPECT_EQ(result("book_list"), list);
    EXPECT_EQ(stored_library()["localLibraries"], list);
    Json found = result("book_query_position", {{"params", {{"position", "2"}}}});
    ASSERT_EQ(rows_of(found).size(), 1u);
    EXPECT_EQ(found["data"][0]["moveCode"], 1002);
    EXPECT_EQ(cached(), 1u);
    Json stats = result("book_get_stats", {{"params", Json::object()}});
    EXPECT_EQ(stats["data"]["count"], 3);
    EXPECT_EQ(stats["data"]["filePath"], book);
    EXPECT_EQ(result("book_warmup", {{"filePath", book}})["entries"], 3);
    EXPECT_EQ(result("book_clear_cache"), true);
    EXPECT_EQ(cached(), 0u);
    EXPECT_TRUE(all_released());
}

TEST_F(BookCommandsTest, TheBookIsChosenBeforeThePositionIsRead) {
    std::string book = book_in_folder("main.obk", 3);
    struct Case {
        Json params;
        std::string refusal;
    } cases[] = {
        {Json::object(), "请先添加棋库"},
        {{{"position", "1"}}, "请先添加棋库"},
        {{{"filePath", book}}, "position不能为空"},
        {{{"filePath", book}, {"position", 123}}, "position不能为空"},
        {{{"filePath", book}, {"position", nullptr}}, "position不能为空"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal("book_query_position", {{"params", c.params}}), c.refusal) << c.params;
    }
    Json none = result("book_query_position", {{"params", {{"filePath", book}, {"position", ""}}}});
    EXPECT_EQ(none, Json({{"success", true}, {"data", Json::array()}}));
    Json limited =
        result("book_query_position",
               {{"params", {{"filePath", book}, {"position", "1"}, {"options", {{"limit", 0}}}}}});
    EXPECT_EQ(rows_of(limited).size(), 0u);
    EXPECT_EQ(refusal("book_get_stats", {{"params", nullptr}}), "请先添加棋库");
    EXPECT_TRUE(all_released());
}

TEST_F(BookCommandsTest, PagesReadTheirOffsetAndLimit) {
    std::string book = book_in_folder("main.obk", 40);
    struct Case {
        Json params;
        int first, count;
        bool more;
    } cases[] = {
        {{{"offset", 20}, {"limit", 10}}, 21, 10, true},
        {{{"limit", "10"}}, 1, 40, false},
        {{{"offset", -3}, {"limit", 5}}, 1, 5, true},
        {{{"offset", 2.5}, {"limit", 1.5}}, 1, 40, false},
        {{{"offset", 35}}, 36, 5, false},
    };
    for (const Case& c : cases) {
        Json params = c.params;
        params["filePath"] = book;
        Json page = result("book_query", {{"params", params}});
        auto rows = rows_of(page);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.count)) << c.params;
        EXPECT_EQ(rows.front()["positionHash"], std::to_string(c.first)) << c.params;
        EXPECT_EQ(page["hasMore"], c.more) << c.params;
    }
}

TEST_F(BookCommandsTest, SavedListsComeBackAndEmptyTheCache) {
    std::string book = book_in_folder("main.obk", 2);
    ASSERT_TRUE(result("book_warmup", {{"filePath", book}}).is_object());
    Json libraries = Json::array({{{"path", book}, {"name", "主库"}}, 7, "any"});
    EXPECT_EQ(result("book_save_batch", {{"libraries", libraries}}), libraries);
    EXPECT_EQ(cached(), 0u);
    EXPECT_EQ(result("book_list"), libraries);
    EXPECT_EQ(result("book_get_stats", {{"params", Json::object()}})["data"]["count"], 2);

    EXPECT_EQ(result("book_save_batch", {{"libraries", Json::array()}}), Json::array());
    EXPECT_EQ(refusal("book_query", {{"params", Json::object()}}), "请先添加棋库");
    EXPECT_EQ(rows_of(result("book_query", {{"params", {{"filePath", book}}}})).size(), 2u);
}

TEST_F(BookCommandsTest, SettingsAreStoredAndReadBack) {
    EXPECT_EQ(result("book_get_config"), Json({{"localLibraries", Json::array()},
                                               {"cloudLibraryEnabled", false},
                                               {"cloudTimeout", 5000},
                                               {"moveSelectionStrategy", "bestScore"}}));
    EXPECT_EQ(result("book_set_config", {{"config",
                                          {{"cloudTimeout", 8000},
                                           {"moveSelectionStrategy", "randomTop"},
                                           {"localLibraries", {{{"path", "/x.obk"}}}}}}}),
              true);
    EXPECT_EQ(result("book_set_config", {{"config", "text"}}), true);
    Json config = result("book_get_config");
    EXPECT_EQ(config["cloudTimeout"], 8000);
    EXPECT_EQ(config["moveSelectionStrategy"], "randomTop");
    EXPECT_EQ(config["localLibraries"], Json::array());
}

TEST_F(BookCommandsTest, ARefreshThatCannotStoreTheListKeepsTheCache) {
    std::string book = book_in_folder("main.obk", 2);
    ASSERT_TRUE(result("book_warmup", {{"filePath", book}}).is_object());
    (*state_->library_store.lock())->value["localLibraries"] = "not a list";
    EXPECT_EQ(refusal("book_refresh"), "key 'localLibraries' 不是数组");
    EXPECT_EQ(cached(), 1u);
    app_.resource_failure = "no resource folder";
    EXPECT_EQ(refusal("book_refresh"), "获取资源目录失败: no resource folder");
    EXPECT_TRUE(all_released());
}

TEST_F(BookCommandsTest, AWarmUpOfAMissingFileFailsInTheOpen) {
    std::string missing = (folder_.path() / "missing.obk").string();
    EXPECT_EQ(refusal("book_warmup", {{"filePath", missing}}),
              "打开数据库失败: unable to open database file");
    EXPECT_EQ(refusal("book_get_stats", {{"params", {{"filePath", missing}}}}),
              "文件不存在: " + missing);
    // An empty path is a path like any other.
    for (const char* command : {"book_get_stats", "book_query"}) {
        EXPECT_EQ(refusal(command, {{"params", {{"filePath", ""}}}}), "文件不存在: ") << command;
    }
}

// Each lock poisoned on its own, in a fresh application each time.
TEST(BookCommandsLocks, EachPoisonedLockGivesItsTextAndNoLockStaysHeld) {
    std::string library_text(kPoisoned);
    std::string book_text = "锁获取失败: " + std::string(kPoisoned);
    std::string cache_text = "缓存锁获取失败: " + std::string(kPoisoned);
    struct Call {
        std::string name;
        Json args;
        std::string library, book, cache;  // "" for a success
    };
    auto calls = [](const std::string& path) {
        Json params = {{"filePath", path}, {"position", "1"}};
        return std::vector<Call>{
            {"book_refresh", Json::object(), "lib", "", ""},
            {"book_warmup", {{"filePath", path}}, "", "", "cache"},
            {"book_clear_cache", Json::object(), "", "", ""},
            {"book_get_stats", {{"params", params}}, "lib", "book", ""},
            {"book_query", {{"params", params}}, "lib", "book", ""},
            {"book_query_position", {{"params", params}}, "lib", "book", "cache"},
            {"book_set_config", {{"config", {{"cloudTimeout", 1}}}}, "lib", "", ""},
            {"book_get_config", Json::object(), "lib", "", ""},
            {"book_save_batch", {{"libraries", Json::array()}}, "lib", "", ""},
            {"book_list", Json::object(), "lib", "", ""},
        };
    };
    for (std::string poisoned : {"lib", "book", "cache"}) {
        BookApp app;
        std::string book = app.book_in_folder("main.obk", 2);
        if (poisoned == "lib") poison(app.state_->library_store);
        if (poisoned == "book") poison(app.state_->book_lock);
        if (poisoned == "cache") poison(app.cache_);
        for (const Call& c : calls(book)) {
            const std::string& expected = poisoned == "lib"    ? c.library
                                          : poisoned == "book" ? c.book
                                                               : c.cache;
            Reply reply = app.call(c.name, c.args);
            EXPECT_EQ(reply.ok, expected.empty())
                << poisoned << " " << c.name << ": " << reply.json;
            if (!expected.empty()) {
                std::string text = expected == "lib"    ? library_text
                                   : expected == "book" ? book_text
                                                        : cache_text;
                EXPECT_EQ(Json::parse(reply.json), text) << poisoned << " " << c.name;
            }
            if (poisoned != "lib") {
                EXPECT_TRUE(released(app.state_->library_store)) << c.name;
            }
            if (poisoned != "book") {
                EXPECT_TRUE(released(app.state_->book_lock)) << c.name;
            }
            if (poisoned != "cache") {
                EXPECT_TRUE(released(app.cache_)) << c.name;
            }
        }
    }
}

}  // namespace
}  // namespace tv
