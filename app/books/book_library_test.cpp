#include "app/books/book_library.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/books/book_folder_testing.h"

namespace tv {
namespace {

class BookLibraryTest : public BookFolderTest {
  protected:
    std::filesystem::path books() const { return folder_.path() / "books"; }
    std::string book(const std::string& relative) const {
        write_file(books() / relative, "");
        return (books() / relative).string();
    }
    std::vector<std::string> listed() {
        auto records = book_list_dir(folder_.path());
        EXPECT_TRUE(records.ok()) << (records.ok() ? "" : records.error().text());
        std::vector<std::string> paths;
        if (!records.ok()) return paths;
        for (const Json& record : *records) {
            EXPECT_EQ(record.size(), 1u);
            paths.push_back(record["path"]);
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }
};

TEST_F(BookLibraryTest, NoBooksFolderOrAnEmptyOneListsNothing) {
    EXPECT_EQ(listed(), std::vector<std::string>{});
    std::filesystem::create_directories(books());
    EXPECT_EQ(listed(), std::vector<std::string>{});
}

TEST_F(BookLibraryTest, TheScanListsObkFilesAtEveryDepthWithFullPaths) {
    std::vector<std::string> expected = {book("a.obk"), book("deep/er/b.obk"),
                                         book("old.obk/c.obk"), book("x.y.obk")};
    for (const char* other : {"A.OBK", "a.obk.bak", ".obk", "obk", "a.Obk", "deep/notes.txt"}) {
        book(other);
    }
    std::filesystem::create_directories(books() / "empty.obk");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed(), expected);
}

TEST_F(BookLibraryTest, ASubfolderIsListedInItsPlaceOfTheListing) {
    for (const char* name : {"a.obk", "m/1.obk", "m/2.obk", "k.obk", "z.obk", "c/3.obk"})
        book(name);
    // The order the file system lists each folder in, subfolders expanded where they stand.
    std::vector<std::string> expected;
    for (const auto& entry : std::filesystem::directory_iterator(books())) {
        if (!entry.is_directory()) {
            expected.push_back(entry.path().string());
            continue;
        }
        for (const auto& inner : std::filesystem::directory_iterator(entry.path())) {
            expected.push_back(inner.path().string());
        }
    }
    std::vector<Json> records = {{{"path", "kept"}}};
    ASSERT_TRUE(book_scan_dir(books(), records).ok());
    ASSERT_EQ(records.size(), expected.size() + 1);
    EXPECT_EQ(records[0]["path"], "kept");
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(records[i + 1]["path"], expected[i]);
}

TEST_F(BookLibraryTest, LinksAreFollowedButALoopIsWalkedOnce) {
    std::string real = book("shelf/a.obk");
    std::filesystem::create_directory_symlink(books(), books() / "shelf" / "up");
    std::filesystem::create_directory_symlink(books() / "shelf", books() / "again");
    std::filesystem::create_symlink(books() / "shelf" / "a.obk", books() / "link.obk");
    std::filesystem::create_symlink(books() / "gone", books() / "dangling.obk");
    auto paths = listed();
    std::vector<std::string> expected = {(books() / "again" / "a.obk").string(),
                                         (books() / "dangling.obk").string(),
                                         (books() / "link.obk").string(), real};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(paths, expected);
}

TEST_F(BookLibraryTest, AFolderThatCannotBeListedFailsTheWholeScan) {
    if (::geteuid() == 0) GTEST_SKIP() << "root lists every folder";
    book("a.obk");
    book("locked/b.obk");
    std::filesystem::permissions(books() / "locked", std::filesystem::perms::none);
    auto records = book_list_dir(folder_.path());
    std::filesystem::permissions(books() / "locked", std::filesystem::perms::owner_all);
    EXPECT_EQ(error_of(records), "读取目录失败: Permission denied (os error 13)");
}

TEST_F(BookLibraryTest, ABooksNameThatIsAFileCannotBeListed) {
    write_file(books(), "not a folder");
    EXPECT_EQ(error_of(book_list_dir(folder_.path())),
              "读取目录失败: Not a directory (os error 20)");
}

TEST_F(BookLibraryTest, TheBookOfACommandIsItsFilePathOrTheFirstRecord) {
    Json library = {{"localLibraries", {{{"path", "/first.obk"}}, {{"path", "/second.obk"}}}}};
    Json no_path_first = {{"localLibraries", {{{"name", "x"}}, {{"path", "/second.obk"}}}}};
    struct Case {
        Json params, library;
        std::string chosen;  // "" for the refusal
    } cases[] = {
        {{{"filePath", "/given.obk"}}, {{"localLibraries", Json::array()}}, "/given.obk"},
        {{{"filePath", "/given.obk"}}, library, "/given.obk"},
        {{{"filePath", 5}}, library, "/first.obk"},
        {{{"filePath", nullptr}}, library, "/first.obk"},
        {Json::object(), library, "/first.obk"},
        {Json::array({"/x.obk"}), library, "/first.obk"},
        {nullptr, library, "/first.obk"},
        {Json::object(), no_path_first, ""},
        {Json::object(), {{"localLibraries", Json::array()}}, ""},
        {Json::object(), {{"localLibraries", "x"}}, ""},
        {Json::object(), Json::array(), ""},
        {Json::object(), {{"localLibraries", {{{"path", 7}}}}}, ""},
    };
    for (const Case& c : cases) {
        auto chosen = book_resolve_path(c.params, c.library);
        if (c.chosen.empty()) {
            EXPECT_EQ(error_of(chosen, ErrorKind::BadRequest), "请先添加棋库") << c.params;
        } else {
            EXPECT_EQ(chosen.ok() ? *chosen : "", c.chosen) << c.params << " " << c.library;
        }
    }
    auto empty = book_resolve_path({{"filePath", ""}}, library);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, "");
}

TEST_F(BookLibraryTest, TheStartUpScanFillsAnEmptyListOnceAndLeavesAFullOneAlone) {
    std::string found = book("a.obk");
    Json scanned = Json::array({{{"path", found}}});
    struct Case {
        Json stored, after;
    } cases[] = {
        {{{"localLibraries", Json::array()}}, {{"localLibraries", scanned}}},
        {{{"localLibraries", {{{"path", "/mine.obk"}}}}},
         {{"localLibraries", {{{"path", "/mine.obk"}}}}}},
        // The store step refuses a list that is missing or no array: nothing changes.
        {{{"other", 1}}, {{"other", 1}}},
        {{{"localLibraries", "x"}}, {{"localLibraries", "x"}}},
        {Json::array(), Json::array()},
    };
    for (const Case& c : cases) {
        Guarded<JsonStore> library(JsonStore{folder_.path() / "library.json", c.stored});
        EXPECT_TRUE(fill_library_at_startup(library, folder_.path()).ok());
        EXPECT_EQ((**library.lock()).value, c.after) << c.stored;
    }
    Guarded<JsonStore> library(
        JsonStore{folder_.path() / "library.json", {{"localLibraries", Json::array()}}});
    ASSERT_TRUE(fill_library_at_startup(library, folder_.path()).ok());
    EXPECT_EQ(Json::parse(read_file(folder_.path() / "library.json")), (**library.lock()).value);
    book("b.obk");
    ASSERT_TRUE(fill_library_at_startup(library, folder_.path()).ok());
    EXPECT_EQ((**library.lock()).value["localLibraries"], scanned);
}

TEST_F(BookLibraryTest, AFailedStartUpScanIsReturnedOnlyWhenTheListNeededIt) {
    write_file(books(), "not a folder");
    struct Case {
        Json stored;
        std::string error;  // "" when nothing was scanned
    } cases[] = {
        {{{"localLibraries", Json::array()}}, "读取目录失败: Not a directory (os error 20)"},
        {{{"other", 1}}, "读取目录失败: Not a directory (os error 20)"},
        {{{"localLibraries", {{{"path", "/mine.obk"}}}}}, ""},
    };
    for (const Case& c : cases) {
        Guarded<JsonStore> library(JsonStore{folder_.path() / "library.json", c.stored});
        auto filled = fill_library_at_startup(library, folder_.path());
        if (c.error.empty()) {
            EXPECT_TRUE(filled.ok()) << c.stored;
        } else {
            EXPECT_EQ(error_of(filled), c.error) << c.stored;
        }
        EXPECT_EQ((**library.lock()).value, c.stored);
    }
    // A poisoned part is left alone without a scan.
    Guarded<JsonStore> poisoned(
        JsonStore{folder_.path() / "library.json", {{"localLibraries", Json::array()}}});
    try {
        auto guard = poisoned.lock();
        throw std::runtime_error("failed inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(fill_library_at_startup(poisoned, folder_.path()).ok());
}

}  // namespace
}  // namespace tv
