#include "app/books/book_config.h"

#include <gtest/gtest.h>

#include "app/books/book_folder_testing.h"

namespace tv {
namespace {

Json defaults_with(Json changes = Json::object()) {
    Json config = {{"localLibraries", Json::array()},
                   {"cloudLibraryEnabled", false},
                   {"cloudTimeout", 5000},
                   {"moveSelectionStrategy", "bestScore"}};
    config.update(changes);
    return config;
}

class BookConfigTest : public BookFolderTest {
  protected:
    JsonStore store(Json value = {{"localLibraries", Json::array()}}) const {
        return {folder_.path() / "library.json", std::move(value)};
    }
    bool saved() const { return std::filesystem::exists(folder_.path() / "library.json"); }
};

TEST_F(BookConfigTest, StoredValuesReadAsTheyAreOrAsTheirDefaults) {
    struct Case {
        Json stored, config;
    } cases[] = {
        {{{"localLibraries", Json::array()}}, defaults_with()},
        {Json::object(), defaults_with()},
        {Json::array({1}), defaults_with()},
        {"text", defaults_with()},
        {{{"localLibraries", {{{"path", "/a.obk"}}, 5}}, {"cloudTimeout", 0}},
         defaults_with({{"localLibraries", {{{"path", "/a.obk"}}, 5}}, {"cloudTimeout", 0}})},
        {{{"localLibraries", "x"}, {"cloudLibraryEnabled", "true"}, {"cloudTimeout", -1}},
         defaults_with()},
        {{{"cloudTimeout", 1.5}, {"moveSelectionStrategy", ""}},
         defaults_with({{"moveSelectionStrategy", ""}})},
        {{{"cloudLibraryEnabled", true}, {"moveSelectionStrategy", 3}, {"other", 1}},
         defaults_with({{"cloudLibraryEnabled", true}})},
    };
    for (const Case& c : cases) EXPECT_EQ(read_book_config(c.stored), c.config) << c.stored;
}

TEST_F(BookConfigTest, AnUpdateStoresTheKeysOfTheRightTypeAndIgnoresTheRest) {
    struct Case {
        Json update, config;
    } cases[] = {
        {{{"cloudTimeout", 0}}, defaults_with({{"cloudTimeout", 0}})},
        {{{"cloudTimeout", -1}}, defaults_with()},
        {{{"cloudTimeout", 1.5}}, defaults_with()},
        {{{"moveSelectionStrategy", ""}}, defaults_with({{"moveSelectionStrategy", ""}})},
        {{{"moveSelectionStrategy", "random"}, {"cloudLibraryEnabled", true}},
         defaults_with({{"moveSelectionStrategy", "random"}, {"cloudLibraryEnabled", true}})},
        {{{"cloudLibraryEnabled", "true"}}, defaults_with()},
        {{{"localLibraries", {{{"path", "/x.obk"}}}}}, defaults_with()},
        {Json::array({{{"cloudTimeout", 1}}}), defaults_with()},
        {42, defaults_with()},
    };
    for (const Case& c : cases) {
        JsonStore library = store();
        EXPECT_TRUE(update_book_config(library, c.update).ok()) << c.update;
        EXPECT_EQ(read_book_config(library.value), c.config) << c.update;
        if (c.config == defaults_with()) {
            EXPECT_FALSE(saved()) << c.update;
        }
        std::filesystem::remove(folder_.path() / "library.json");
    }
}

TEST_F(BookConfigTest, EachAppliedKeyIsSavedAndAFailedSaveStopsTheUpdate) {
    JsonStore library = store({{"localLibraries", Json::array()}, {"theirs", 1}});
    ASSERT_TRUE(
        update_book_config(library, {{"cloudTimeout", 3000}, {"cloudLibraryEnabled", true}}).ok());
    EXPECT_EQ(Json::parse(read_file(library.path)), Json({{"localLibraries", Json::array()},
                                                          {"theirs", 1},
                                                          {"cloudTimeout", 3000},
                                                          {"cloudLibraryEnabled", true}}));

    JsonStore unwritable{folder_.path() / "missing" / "library.json", Json::object()};
    auto failed = update_book_config(
        unwritable, {{"moveSelectionStrategy", "random"}, {"cloudLibraryEnabled", true}});
    EXPECT_TRUE(error_of(failed, ErrorKind::Storage).starts_with("写入文件失败: "));
    // The first key in the update's order stays applied in memory; the later one never came.
    EXPECT_EQ(unwritable.value, Json({{"cloudLibraryEnabled", true}}));
}

TEST_F(BookConfigTest, AStoreThatIsNoObjectRefusesToStoreAnything) {
    JsonStore library = store(Json::array({1}));
    EXPECT_EQ(error_of(update_book_config(library, {{"cloudTimeout", 10}}), ErrorKind::Storage),
              "存储内容不是对象，无法设置 key 'cloudTimeout'");
    EXPECT_EQ(library.value, Json::array({1}));
    EXPECT_FALSE(saved());
    EXPECT_TRUE(update_book_config(library, {{"cloudTimeout", "10"}}).ok());
    EXPECT_EQ(read_book_list(library.value), Json::array());
}

}  // namespace
}  // namespace tv
