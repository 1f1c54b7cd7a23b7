#include "app/shell/json_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "app/shell/app_state.h"
#include "app/shell/log_capture_testing.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

TEST(AppStateOpen, AFirstStartCreatesTheFolderAndWritesNoPart) {
    TempFolder base;
    auto state = new_app_state(base.path() / "data");
    EXPECT_TRUE(std::filesystem::is_directory(base.path() / "data" / "storage"));
    EXPECT_TRUE(std::filesystem::is_empty(base.path() / "data" / "storage"));
    EXPECT_EQ((*state->setting_store.lock())->value, Json::object());
    EXPECT_EQ((*state->engine_store.lock())->value, Json::parse(R"({"engines":[]})"));
    EXPECT_EQ((*state->library_store.lock())->value, Json::parse(R"({"localLibraries":[]})"));
    EXPECT_EQ((*state->manual_store.lock())->value, Json::parse(R"({"manuals":[]})"));
    EXPECT_EQ((*state->manual_store.lock())->path,
              base.path() / "data" / "storage" / "manual.json");
}

TEST(JsonStoreOpen, MergesTheFileOverTheDefault) {
    const Json fallback = Json::parse(R"({"engines":[],"nested":{"a":1,"b":2}})");
    struct Case {
        const char* file;
        const char* value;
    };
    const Case cases[] = {
        {R"({"engines":[{"name":"x"}],"extra":1})",
         R"({"engines":[{"name":"x"}],"extra":1,"nested":{"a":1,"b":2}})"},
        {"{}", R"({"engines":[],"nested":{"a":1,"b":2}})"},
        {R"({"nested":{"b":null,"c":3}})", R"({"engines":[],"nested":{"a":1,"b":null,"c":3}})"},
        {R"({"engines":{"x":1}})", R"({"engines":{"x":1},"nested":{"a":1,"b":2}})"},
        {"[1,2]", "[1,2]"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        write_file(folder.path() / "engine.json", c.file);
        JsonStore store = json_store_open("engine", folder.path(), fallback);
        EXPECT_EQ(store.value, Json::parse(c.value)) << c.file;
        EXPECT_EQ(read_file(folder.path() / "engine.json"), c.file) << "opening never writes";
    }
}

TEST(JsonStoreOpen, AnUnparsableFileIsSetAsideAndTheDefaultUsed) {
    for (const char* broken : {"", "{\"a\":", "{} trailing"}) {
        TempFolder folder;
        write_file(folder.path() / "setting.json", broken);
        JsonStore store = json_store_open("setting", folder.path(), Json::object());
        EXPECT_EQ(store.value, Json::object());
        int copies = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            std::string name = entry.path().filename().string();
            if (name.rfind("setting.json.bad-", 0) == 0) {
                ++copies;
                EXPECT_EQ(read_file(entry.path()), broken);
            }
        }
        EXPECT_EQ(copies, 1) << broken;
        ASSERT_TRUE(json_store_set(store, "k", 1).ok());
        EXPECT_EQ(Json::parse(read_file(store.path)), Json::parse(R"({"k":1})"));
    }
}

// Nothing a user leaves in a part's place stops the start: each gives the default and a log line.
TEST(JsonStoreOpen, AFileThatCannotBeReadGivesTheDefault) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        std::string logged;  // after the part's path
    };
    const Case cases[] = {
        {"folder", [](const auto& p) { std::filesystem::create_directory(p); },
         ": Is a directory (os error 21)"},
        {"FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         ": 不是普通文件: "},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const auto path = folder.path() / "setting.json";
        c.make(path);
        LogCapture log;
        JsonStore store = json_store_open("setting", folder.path(), Json{{"d", 1}});
        EXPECT_EQ(store.value, Json({{"d", 1}})) << c.name;
        EXPECT_TRUE(log.has("存储文件无法读取，已使用默认值: " + path.string() + c.logged))
            << c.name << "\n"
            << log.text();
    }
}

// Nesting past the reader's limit would overflow the stack of every copy and merge.
TEST(JsonStoreOpen, NestingDeeperThanTheReaderTakesIsUnparsable) {
    TempFolder folder;
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    write_file(folder.path() / "setting.json", deep);
    LogCapture log;
    JsonStore store = json_store_open("setting", folder.path(), Json::object());
    EXPECT_EQ(store.value, Json::object());
    EXPECT_TRUE(log.has("recursion limit exceeded at line 1 column 128")) << log.text();
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        copies += entry.path().filename().string().rfind("setting.json.bad-", 0) == 0;
    EXPECT_EQ(copies, 1);
}

TEST(JsonStoreSave, WritesTwoSpaceIndentSortedKeysAndNoFinalLineBreak) {
    TempFolder folder;
    JsonStore store{folder.path() / "p.json", Json::parse(R"({"a":1})")};
    ASSERT_TRUE(json_store_save(store).ok());
    EXPECT_EQ(read_file(store.path), "{\n  \"a\": 1\n}");

    store.value = Json::parse(R"({"b":[],"a":{"z":"棋","y":{}},"c":[1.5,-2,true,null]})");
    ASSERT_TRUE(json_store_save(store).ok());
    EXPECT_EQ(read_file(store.path),
              "{\n  \"a\": {\n    \"y\": {},\n    \"z\": \"棋\"\n  },\n  \"b\": [],\n"
              "  \"c\": [\n    1.5,\n    -2,\n    true,\n    null\n  ]\n}");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "p.json.tmp"));
}

TEST(JsonStoreSave, ReportsSerialisationAndWriteFailures) {
    TempFolder folder;
    JsonStore bad_text{folder.path() / "p.json", Json{{"a", "\xff"}}};
    auto serialised = json_store_save(bad_text);
    ASSERT_FALSE(serialised.ok());
    EXPECT_EQ(serialised.error().kind, ErrorKind::Storage);
    EXPECT_EQ(serialised.error().text().rfind("序列化失败: ", 0), 0u);

    JsonStore no_folder{folder.path() / "missing" / "p.json", Json::object()};
    auto written = json_store_save(no_folder);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(),
              AppError::storage("写入文件失败: No such file or directory (os error 2)"));
}

TEST(JsonStoreSet, ReplacesTheKeyWholeAndRefusesADocumentThatIsNoObject) {
    TempFolder folder;
    JsonStore store{folder.path() / "s.json", Json::parse(R"({"a":{"x":1},"b":1})")};
    ASSERT_TRUE(json_store_set(store, "a", Json::parse(R"({"y":2})")).ok());
    EXPECT_EQ(Json::parse(read_file(store.path)), Json::parse(R"({"a":{"y":2},"b":1})"));

    JsonStore array{folder.path() / "t.json", Json::array()};
    auto refused = json_store_set(array, "a", 1);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), AppError::storage("存储内容不是对象，无法设置 key 'a'"));
    EXPECT_EQ(array.value, Json::array());
    EXPECT_FALSE(std::filesystem::exists(array.path));
}

TEST(JsonStoreSet, AFailedWriteKeepsTheChangeInMemory) {
    TempFolder folder;
    JsonStore store{folder.path() / "gone" / "s.json", Json::object()};
    EXPECT_FALSE(json_store_set(store, "a", 1).ok());
    EXPECT_EQ(store.value, Json::parse(R"({"a":1})"));
}

// Each array operation on a document without an array under the key fails the same way and
// changes nothing.
TEST(JsonArray, EveryOperationNeedsAnArrayUnderTheKey) {
    TempFolder folder;
    for (const char* value : {"[]", "{}", R"({"manuals":{}})", R"({"manuals":null})"}) {
        JsonStore store{folder.path() / "m.json", Json::parse(value)};
        const AppError expected = AppError::storage("key 'manuals' 不是数组");
        EXPECT_EQ(json_array_replace(store, "manuals", {}).error(), expected);
        EXPECT_EQ(json_array_insert(store, "manuals", Json::object(), "manualId").error(),
                  expected);
        EXPECT_EQ(json_array_remove(store, "manuals", "a", "manualId").error(), expected);
        EXPECT_EQ(json_array_update(store, "manuals", "a", {{"k", 1}}, "manualId").error(),
                  expected);
        EXPECT_EQ(store.value, Json::parse(value));
        EXPECT_FALSE(std::filesystem::exists(store.path));
    }
}

TEST(JsonArray, InsertChecksTheIdentifierOfObjectRecordsOnly) {
    TempFolder folder;
    JsonStore store{folder.path() / "m.json", Json::parse(R"({"manuals":[{"manualId":"abc"}]})")};
    struct Case {
        const char* record;
        const char* error;  // empty when accepted
        ErrorKind kind;
    };
    const Case cases[] = {
        {R"({"manualId":"abc","x":1})", "manualId=abc 已存在", ErrorKind::Storage},
        {R"({"x":1})", "缺少 manualId 字段", ErrorKind::BadRequest},
        {"{}", "缺少 manualId 字段", ErrorKind::BadRequest},
        {R"({"manualId":"ABC"})", "", ErrorKind::Storage},
        {R"({"manualId":7})", "", ErrorKind::Storage},
        {R"({"manualId":7})", "", ErrorKind::Storage},
        {R"("text")", "", ErrorKind::Storage},
        {"[1]", "", ErrorKind::Storage},
    };
    std::size_t size = 1;
    for (const Case& c : cases) {
        std::string before = read_file(store.path);
        auto inserted = json_array_insert(store, "manuals", Json::parse(c.record), "manualId");
        if (*c.error) {
            ASSERT_FALSE(inserted.ok()) << c.record;
            EXPECT_EQ(inserted.error(), (AppError{c.kind, c.error}));
            EXPECT_EQ(read_file(store.path), before) << "nothing written";
        } else {
            ASSERT_TRUE(inserted.ok()) << c.record;
            EXPECT_EQ(*inserted, Json::parse(c.record));
            ++size;
            EXPECT_EQ(Json::parse(read_file(store.path))["manuals"].back(), Json::parse(c.record));
        }
        EXPECT_EQ(store.value["manuals"].size(), size);
    }
}

TEST(JsonArray, RemoveTakesEveryStringMatchAndWritesOnlyWhenOneWent) {
    TempFolder folder;
    JsonStore store{folder.path() / "m.json",
                    Json::parse(R"({"manuals":[{"manualId":"a","n":1},{"manualId":"b"},
                                   {"manualId":"a","n":2},{"n":3},"a",{"manualId":["a"]}]})")};
    auto unknown = json_array_remove(store, "manuals", "z", "manualId");
    ASSERT_TRUE(unknown.ok());
    EXPECT_FALSE(*unknown);
    EXPECT_FALSE(std::filesystem::exists(store.path));

    auto removed = json_array_remove(store, "manuals", "a", "manualId");
    ASSERT_TRUE(removed.ok());
    EXPECT_TRUE(*removed);
    EXPECT_EQ(Json::parse(read_file(store.path)),
              Json::parse(R"({"manuals":[{"manualId":"b"},{"n":3},"a",{"manualId":["a"]}]})"));
}

TEST(JsonArray, UpdateSetsTopLevelFieldsOfTheFirstMatch) {
    TempFolder folder;
    const Json start = Json::parse(
        R"({"manuals":[{"manualId":"a","k":{"x":1,"y":2},"keep":1},{"manualId":"a","n":2}]})");
    struct Case {
        const char* updates;
        const char* first;  // the first record afterwards
    };
    const Case cases[] = {
        {R"({"k":{"z":3}})", R"({"manualId":"a","k":{"z":3},"keep":1})"},
        {R"({"k":null,"new":[1]})", R"({"manualId":"a","k":null,"keep":1,"new":[1]})"},
        {"{}", R"({"manualId":"a","k":{"x":1,"y":2},"keep":1})"},
        {"[1]", R"({"manualId":"a","k":{"x":1,"y":2},"keep":1})"},
    };
    for (const Case& c : cases) {
        JsonStore store{folder.path() / "m.json", start};
        std::filesystem::remove(store.path);
        auto updated = json_array_update(store, "manuals", "a", Json::parse(c.updates), "manualId");
        ASSERT_TRUE(updated.ok());
        ASSERT_TRUE(updated->has_value());
        EXPECT_EQ(**updated, Json::parse(c.first)) << c.updates;
        EXPECT_EQ(store.value["manuals"][1], start["manuals"][1]) << "only the first match";
        EXPECT_TRUE(std::filesystem::exists(store.path)) << "written even when unchanged";
    }
    JsonStore store{folder.path() / "n.json", start};
    auto none = json_array_update(store, "manuals", "zz", {{"k", 1}}, "manualId");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
    EXPECT_FALSE(std::filesystem::exists(store.path));
}

TEST(JsonArray, ReplaceTakesTheItemsAsGivenDuplicatesIncluded) {
    TempFolder folder;
    JsonStore store{folder.path() / "m.json", Json::parse(R"({"manuals":[{"manualId":"old"}]})")};
    std::vector<Json> items = {Json::parse(R"({"manualId":"a"})"),
                               Json::parse(R"({"manualId":"a","n":1})")};
    auto replaced = json_array_replace(store, "manuals", items);
    ASSERT_TRUE(replaced.ok());
    EXPECT_EQ(*replaced, items);
    EXPECT_EQ(Json::parse(read_file(store.path))["manuals"], Json(items));
}

TEST(JsonDeepMerge, ReplacesEverythingButObjects) {
    struct Case {
        const char* target;
        const char* other;
        const char* merged;
    };
    const Case cases[] = {
        {R"({"a":{"b":1,"c":2}})", R"({"a":{"c":3,"d":4}})", R"({"a":{"b":1,"c":3,"d":4}})"},
        {R"({"a":[1,2,3]})", R"({"a":[9]})", R"({"a":[9]})"},
        {R"({"a":1})", R"({"a":null})", R"({"a":null})"},
        {R"({"a":1})", "[1]", "[1]"},
        {"[1]", R"({"a":1})", R"({"a":1})"},
    };
    for (const Case& c : cases) {
        Json target = Json::parse(c.target);
        json_deep_merge(target, Json::parse(c.other));
        EXPECT_EQ(target, Json::parse(c.merged)) << c.target << " + " << c.other;
    }
}

}  // namespace
}  // namespace tv
