#include "app/schemes/scheme_presets.h"

#include <gtest/gtest.h>

#include "app/schemes/scheme_file.h"
#include "app/schemes/scheme_testing.h"

namespace tv {
namespace {

using Ids = std::vector<std::string>;

TEST(BuiltinPreset, IsARegularFileOfThePresetsFolder) {
    SchemeFolders folders;
    folders.put_preset("A.json", scheme_text("A"));
    std::filesystem::create_directories(folders.presets() / "dir.json");
    std::filesystem::create_symlink(folders.presets() / "A.json", folders.presets() / "L.json");
    EXPECT_TRUE(is_builtin_preset(folders.presets(), "A"));
    EXPECT_TRUE(is_builtin_preset(folders.presets(), "L"));
    EXPECT_FALSE(is_builtin_preset(folders.presets(), "a"));
    EXPECT_FALSE(is_builtin_preset(folders.presets(), "dir"));
    EXPECT_FALSE(is_builtin_preset(folders.presets(), std::string("A\0b", 3)));
    EXPECT_FALSE(is_builtin_preset(folders.resources() / "none", "A"));
}

TEST(BuiltinManifest, ReadsDeletionsAndCountsDamageAsNone) {
    const struct {
        std::string text;
        Ids deleted;
        bool damaged;
    } cases[] = {
        {R"({"deleted": ["a", "b"]})", {"a", "b"}, false},
        {R"({"other": 1})", {}, false},
        {R"({"deleted": ["a"], "deleted": ["a"]})", {}, true},
        {R"({"deleted": ["a"]} x)", {}, true},
        {R"({"deleted": ["a"]}  )", {"a"}, false},
        {R"({"deleted": "a"})", {}, true},
        {R"({"deleted": [1]})", {}, true},
        {R"(["a"])", {}, true},
        {"not json", {}, true},
        {"{\"deleted\": [\"\xFF\"]}", {}, false},  // not UTF-8: unreadable, silently
    };
    for (const auto& c : cases) {
        SchemeFolders folders;
        folders.put_scheme(".builtin.json", c.text);
        LogCapture log;
        EXPECT_EQ(read_builtin_manifest(folders.schemes()), c.deleted) << c.text;
        EXPECT_EQ(log.count("内置方案清单损坏，按未删除处理: "), c.damaged ? 1 : 0)
            << c.text << log.text();
    }
    SchemeFolders none;
    EXPECT_EQ(read_builtin_manifest(none.schemes()), Ids{});
}

TEST(BuiltinManifest, NamesTheDamage) {
    SchemeFolders folders;
    folders.put_scheme(".builtin.json", R"({"deleted": ["a"], "deleted": []})");
    LogCapture log;
    (void)read_builtin_manifest(folders.schemes());
    EXPECT_TRUE(
        log.has("内置方案清单损坏，按未删除处理: duplicate field `deleted` at line 1 column 28"))
        << log.text();
}

TEST(BuiltinManifest, IsWrittenPrettyAndRecordsADeletionOnce) {
    SchemeFolders folders;
    ASSERT_TRUE(write_builtin_manifest(folders.schemes(), {}));
    EXPECT_EQ(folders.manifest(), "{\n  \"deleted\": []\n}");
    ASSERT_TRUE(mark_builtin_deleted(folders.schemes(), "b"));
    ASSERT_TRUE(mark_builtin_deleted(folders.schemes(), "a"));
    ASSERT_TRUE(mark_builtin_deleted(folders.schemes(), "b"));
    EXPECT_EQ(folders.manifest(), "{\n  \"deleted\": [\n    \"b\",\n    \"a\"\n  ]\n}");
}

TEST(BuiltinSync, WithoutPresetsTouchesNothing) {
    SchemeFolders folders;
    EXPECT_EQ(*sync_builtin_schemes(folders.presets(), folders.schemes()), 0);
    EXPECT_FALSE(std::filesystem::exists(folders.schemes()));
    write_file(folders.presets(), "a file, not a folder");
    EXPECT_EQ(*sync_builtin_schemes(folders.presets(), folders.schemes()), 0);
    EXPECT_FALSE(std::filesystem::exists(folders.schemes()));
}

TEST(BuiltinSync, CopiesInNameOrderAndWarnsOfWhatItSkips) {
    SchemeFolders folders;
    folders.put_preset("b.json", scheme_text("other name"));
    folders.put_preset("a.json", scheme_text("a", R"("builtin": true)"));
    folders.put_preset("generic.json", scheme_text("g"));
    folders.put_preset("通用方案.json", scheme_text("g"));
    folders.put_preset("x.JSON", scheme_text("x"));
    folders.put_preset("v2.json", R"({"format": "tolvane-scheme", "version": 2})");
    folders.put_preset("bad.json", "{ bad");
    folders.put_preset("gone.json", scheme_text("gone"));
    folders.put_preset("mine.json", scheme_text("mine"));
    folders.put_preset("\xFF.json", scheme_text("x"));
    folders.put_scheme("mine.json", "the user's own");
    folders.put_scheme(".builtin.json", R"({"deleted": ["gone"]})");

    LogCapture log;
    EXPECT_EQ(*sync_builtin_schemes(folders.presets(), folders.schemes()), 2);
    EXPECT_EQ(folders.scheme_file("a")["name"], "a");
    EXPECT_EQ(folders.scheme_file("a")["builtin"], true);  // the listing drops it when reading
    EXPECT_EQ(folders.scheme_file("b")["id"], "b");
    EXPECT_EQ(folders.scheme_file("b")["name"], "b");
    EXPECT_EQ(read_file(folders.schemes() / "mine.json"), "the user's own");
    for (const char* absent : {"generic", "通用方案", "x", "v2", "bad", "gone"}) {
        EXPECT_FALSE(folders.has_scheme_file(absent)) << absent;
    }
    EXPECT_TRUE(log.has("内置方案不能占用通用方案文件名: " +
                        (folders.presets() / "generic.json").string()));
    EXPECT_TRUE(log.has("内置方案不能占用通用方案文件名: " +
                        (folders.presets() / "通用方案.json").string()));
    EXPECT_TRUE(log.has("内置方案格式无效已跳过 " + (folders.presets() / "v2.json").string() +
                        ": 连线方案版本不支持"));
    EXPECT_TRUE(log.has("内置方案 JSON 无效已跳过 " + (folders.presets() / "bad.json").string() +
                        ": key must be a string at line 1 column 3"));
    EXPECT_TRUE(log.has("内置方案文件名无效已跳过: " + (folders.presets() / "\xFF.json").string()));
    EXPECT_EQ(folders.manifest(), "{\n  \"deleted\": [\n    \"gone\"\n  ]\n}");

    // Nothing is copied twice.
    EXPECT_EQ(*sync_builtin_schemes(folders.presets(), folders.schemes()), 0);
}

TEST(BuiltinSync, ADamagedManifestIsRewrittenSound) {
    SchemeFolders folders;
    folders.put_preset("A.json", scheme_text("A"));
    folders.put_scheme(".builtin.json", "not json");
    LogCapture log;
    EXPECT_EQ(*sync_builtin_schemes(folders.presets(), folders.schemes()), 1);
    EXPECT_EQ(folders.manifest(), "{\n  \"deleted\": []\n}");
    EXPECT_EQ(*sync_builtin_schemes(folders.presets(), folders.schemes()), 0);
    EXPECT_EQ(log.count("内置方案清单损坏"), 1);
}

TEST(BuiltinSync, AFailedWriteEndsTheCopy) {
    SchemeFolders folders;
    folders.put_preset("a..b.json", scheme_text("x"));
    folders.put_preset("c.json", scheme_text("c"));
    EXPECT_EQ(sync_builtin_schemes(folders.presets(), folders.schemes()).error(),
              AppError::bad_request("方案 id 不合法"));
    EXPECT_FALSE(folders.has_scheme_file("c"));
    EXPECT_FALSE(std::filesystem::exists(folders.schemes() / ".builtin.json"));
}

TEST(BuiltinRestore, BringsBackDeletedAndMissingPresetsOnly) {
    SchemeFolders folders;
    folders.put_preset("A.json", scheme_text("A"));
    folders.put_preset("B.json", scheme_text("B"));
    ASSERT_EQ(*sync_builtin_schemes(folders.presets(), folders.schemes()), 2);
    folders.put_scheme("A.json", scheme_text("A", R"("changed": true)"));
    ASSERT_TRUE(mark_builtin_deleted(folders.schemes(), "B"));
    std::filesystem::remove(folders.schemes() / "B.json");
    EXPECT_EQ(*sync_builtin_schemes(folders.presets(), folders.schemes()), 0);

    EXPECT_EQ(*restore_builtin_schemes(folders.presets(), folders.schemes()), 1);
    EXPECT_EQ(folders.manifest(), "{\n  \"deleted\": []\n}");
    EXPECT_EQ(folders.scheme_file("A")["changed"], true);
    EXPECT_EQ(folders.scheme_file("B")["name"], "B");
    EXPECT_EQ(*restore_builtin_schemes(folders.presets(), folders.schemes()), 0);
}

}  // namespace
}  // namespace tv
