#include "app/schemes/scheme_list.h"

#include <gtest/gtest.h>

#include "app/schemes/scheme_file.h"
#include "app/schemes/scheme_presets.h"
#include "app/schemes/scheme_testing.h"

namespace tv {
namespace {

constexpr const char* kUuid = "0a1b2c3d-0a1b-0a1b-0a1b-0a1b2c3d4e5f";

std::vector<std::string> ids_of(const std::vector<Json>& list) {
    std::vector<std::string> ids;
    for (const Json& value : list)
        ids.push_back(value.is_object() ? scheme_id_of(value) : value.dump());
    return ids;
}

const Json* find_id(const std::vector<Json>& list, const std::string& id) {
    for (const Json& value : list) {
        if (scheme_id_of(value) == id) return &value;
    }
    return nullptr;
}

TEST(SchemeList, WithoutAFolderGivesTheDefaultGeneralSchemeAndWritesIt) {
    SchemeFolders folders;
    auto list = list_schemes(folders.schemes(), folders.presets());
    ASSERT_TRUE(list) << list.error().text();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0], default_general_scheme());
    EXPECT_EQ(read_file(folders.schemes() / "generic.json"),
              *pretty_json(default_general_scheme()));
    // A second listing finds it and writes nothing new.
    EXPECT_EQ(ids_of(*list_schemes(folders.schemes(), folders.presets())),
              std::vector<std::string>{"generic"});
}

TEST(SchemeList, TakesOnlySchemeFilesAndGivesThemTheirStems) {
    SchemeFolders folders;
    folders.put_scheme("notes.txt", scheme_text("n"));
    folders.put_scheme(".hidden.json", scheme_text("h"));
    folders.put_scheme(".builtin.json", R"({"deleted": []})");
    folders.put_scheme("a.JSON", scheme_text("A"));
    folders.put_scheme("a.json", R"({"id": "zzz", "name": "Q", "extra": {"k": [1.5]},)"
                                 R"( "builtin": true, "userModified": 1})");
    folders.put_scheme("generic.json", R"({"name": "mine", "builtin": true, "sortNum": -1})");
    folders.put_scheme("arr.json", "[1]");
    folders.put_scheme("x.json", "{ bad");
    LogCapture log;
    auto list = list_schemes(folders.schemes(), folders.presets());
    ASSERT_TRUE(list);
    EXPECT_EQ(ids_of(*list), (std::vector<std::string>{"generic", "[1]", "a"}));
    EXPECT_EQ((*list)[0],
              (Json{{"id", "generic"}, {"name", "通用方案"}, {"builtin", false}, {"sortNum", -1}}));
    EXPECT_EQ((*list)[2],
              (Json{{"id", "a"}, {"name", "a"}, {"builtin", false}, {"extra", {{"k", {1.5}}}}}));
    EXPECT_TRUE(log.has("方案文件损坏已跳过: key must be a string at line 1 column 3"))
        << log.text();
    EXPECT_EQ(read_file(folders.schemes() / "x.json"), "{ bad");
}

TEST(SchemeList, OrdersBySortNumberThenNameBytes) {
    SchemeFolders folders;
    folders.put_scheme("generic.json", scheme_text("g"));
    folders.put_scheme("two.json", scheme_text("two", R"("sortNum": 2)"));
    folders.put_scheme("one.json", scheme_text("one", R"("sortNum": 1.0)"));
    folders.put_scheme("five.json", scheme_text("five", R"("sortNum": "5")"));
    folders.put_scheme("neg.json", scheme_text("neg", R"("sortNum": -3)"));
    folders.put_scheme("a.json", scheme_text("a"));
    folders.put_scheme("B.json", scheme_text("B"));
    folders.put_scheme("ab.json", scheme_text("ab"));
    folders.put_scheme("abc.json", scheme_text("abc"));
    folders.put_scheme("棋.json", scheme_text("棋"));
    auto list = list_schemes(folders.schemes(), folders.presets());
    ASSERT_TRUE(list);
    EXPECT_EQ(ids_of(*list), (std::vector<std::string>{"neg", "B", "a", "ab", "abc", "five", "棋",
                                                       "generic", "one", "two"}));
    EXPECT_EQ(scheme_sort_key(Json::array({1})), (std::pair<double, std::string>{0, ""}));
    EXPECT_EQ(scheme_sort_key(Json{{"sortNum", 2}, {"name", 3}}),
              (std::pair<double, std::string>{2, ""}));
}

TEST(SchemeList, MovesUuidNamedFilesToTheirNames) {
    SchemeFolders folders;
    folders.put_scheme(std::string(kUuid) + ".json", scheme_text("My:S"));
    auto list = list_schemes(folders.schemes(), folders.presets());
    ASSERT_TRUE(list);
    const Json* moved = find_id(*list, "My-S");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ((*moved)["name"], "My-S");
    EXPECT_EQ((*moved)["legacyId"], kUuid);
    EXPECT_TRUE(folders.has_scheme_file("My-S"));
    EXPECT_FALSE(folders.has_scheme_file(kUuid));
    // The next listing reads it under its new name without the mark.
    auto again = list_schemes(folders.schemes(), folders.presets());
    EXPECT_FALSE(find_id(*again, "My-S")->contains("legacyId"));
}

TEST(SchemeList, KeepsUuidNamesWhenTheNewNameIsTakenOrEmpty) {
    SchemeFolders folders;
    std::string other = "ABCDEF01-0a1b-0a1b-0a1b-0a1b2c3d4e5f";
    folders.put_scheme(std::string(kUuid) + ".json", scheme_text("My:S"));
    folders.put_scheme(other + ".json", scheme_text("---"));
    folders.put_scheme("My-S.json", scheme_text("x"));
    auto list = list_schemes(folders.schemes(), folders.presets());
    ASSERT_TRUE(list);
    for (const std::string& id : {std::string(kUuid), other}) {
        const Json* kept = find_id(*list, id);
        ASSERT_NE(kept, nullptr) << id;
        EXPECT_EQ((*kept)["name"], id);
        EXPECT_FALSE(kept->contains("legacyId"));
    }
}

TEST(SchemeList, MergesTheFormerGeneralSchemeFileIntoTheGeneralScheme) {
    SchemeFolders folders;
    folders.put_scheme("通用方案.json", scheme_text("old", R"("sortNum": 4, "mark": "merged")"));
    auto list = list_schemes(folders.schemes(), folders.presets());
    ASSERT_TRUE(list);
    ASSERT_EQ(ids_of(*list), std::vector<std::string>{"generic"});
    EXPECT_EQ((*list)[0]["mark"], "merged");
    EXPECT_EQ((*list)[0]["name"], "通用方案");
    EXPECT_EQ((*list)[0]["builtin"], false);
    EXPECT_EQ(folders.scheme_file("generic")["mark"], "merged");
    EXPECT_FALSE(folders.has_scheme_file("通用方案"));
}

TEST(SchemeList, TheMergedGeneralSchemeReplacesTheOldGeneralFile) {
    SchemeFolders folders;
    folders.put_scheme("generic.json", scheme_text("g", R"("mark": "old")"));
    folders.put_scheme("通用方案.json", scheme_text("g", R"("mark": "merged")"));
    auto list = list_schemes(folders.schemes(), folders.presets());
    ASSERT_TRUE(list);
    ASSERT_EQ(ids_of(*list), std::vector<std::string>{"generic"});
    EXPECT_EQ((*list)[0]["mark"], "merged");
    EXPECT_EQ(folders.scheme_file("generic")["mark"], "merged");
}

TEST(SchemeList, CopiesPresetsFirstAndMarksBuiltinSchemes) {
    SchemeFolders folders;
    folders.put_preset("P.json", scheme_text("P", R"("sortNum": 1)"));
    folders.put_scheme("mine.json", scheme_text("mine", R"("builtin": true)"));
    auto list = list_schemes(folders.schemes(), folders.presets());
    ASSERT_TRUE(list);
    EXPECT_EQ(ids_of(*list), (std::vector<std::string>{"mine", "generic", "P"}));
    EXPECT_EQ((*find_id(*list, "P"))["builtin"], true);
    EXPECT_EQ((*find_id(*list, "mine"))["builtin"], false);
    EXPECT_EQ(folders.manifest(), "{\n  \"deleted\": []\n}");
}

TEST(SchemeList, DropsLaterValuesOfOneIdentifier) {
    SchemeFolders folders;
    folders.put_scheme("a.json", "1");
    folders.put_scheme("b.json", "[2]");
    auto list = list_schemes(folders.schemes(), folders.presets());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 2u);  // the general scheme and the first value without an identifier
}

TEST(SchemeList, FailsOnlyWhenTheGeneralSchemeCannotBeWritten) {
    SchemeFolders folders;
    write_file(folders.schemes(), "a file where the folder should be");
    folders.put_preset("P.json", scheme_text("P"));
    LogCapture log;
    auto list = list_schemes(folders.schemes(), folders.presets());
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().kind, ErrorKind::Io);
    EXPECT_TRUE(log.has("内置方案预置失败: ")) << log.text();
}

}  // namespace
}  // namespace tv
