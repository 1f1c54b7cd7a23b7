#include "app/schemes/scheme_save.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/schemes/scheme_file.h"
#include "app/schemes/scheme_presets.h"
#include "app/schemes/scheme_testing.h"

namespace tv {
namespace {

Json scheme_named(const Json& name) {
    return {{"format", "tolvane-scheme"}, {"version", 1}, {"id", "x"}, {"name", name}};
}

TEST(SchemeSave, RefusesNamesThatGiveNoStemOrAReservedOne) {
    EXPECT_EQ(kEmptySchemeNameText.size(), 67u);
    const struct {
        Json name;
        std::string error;
    } cases[] = {
        {" 通用方案 ", "「通用方案」是内置方案的名字，换一个"},
        {"\u3000通用方案", "「通用方案」是内置方案的名字，换一个"},
        {"Generic", "「generic」是通用方案的保留名，换一个"},
        {" -GENERIC. ", "「generic」是通用方案的保留名，换一个"},
        {"-通用方案", std::string(kEmptySchemeNameText)},
        {"con", std::string(kEmptySchemeNameText)},
        {"...", std::string(kEmptySchemeNameText)},
        {"/", std::string(kEmptySchemeNameText)},
        {"", std::string(kEmptySchemeNameText)},
        {5, std::string(kEmptySchemeNameText)},
        {"a..b", "方案 id 不合法"},
    };
    for (const auto& c : cases) {
        SchemeFolders folders;
        auto saved = save_scheme(folders.schemes(), folders.presets(), scheme_named(c.name), {});
        ASSERT_FALSE(saved) << c.name;
        EXPECT_EQ(saved.error(), AppError::bad_request(c.error)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folders.schemes())) << c.name;
    }
}

TEST(SchemeSave, ValidatesBeforeLookingAtTheName) {
    SchemeFolders folders;
    Json scheme = scheme_named("Generic");
    scheme["format"] = "x";
    EXPECT_EQ(save_scheme(folders.schemes(), folders.presets(), scheme, {}).error(),
              AppError::bad_request("不是有效的连线方案文件"));
}

TEST(SchemeSave, StoresANewSchemeUnderTheStemOfItsName) {
    SchemeFolders folders;
    Json scheme = scheme_named("My:Scheme");
    scheme["builtin"] = true;
    scheme["legacyId"] = "u";
    scheme["extra"] = {{"deep", 1.0}};
    auto saved = save_scheme(folders.schemes(), folders.presets(), scheme, {});
    ASSERT_TRUE(saved) << saved.error().text();
    EXPECT_EQ((*saved)["id"], "My-Scheme");
    EXPECT_EQ((*saved)["name"], "My-Scheme");
    EXPECT_EQ((*saved)["builtin"], false);
    EXPECT_FALSE(saved->contains("legacyId"));
    Json stored = folders.scheme_file("My-Scheme");
    EXPECT_FALSE(stored.contains("builtin"));
    EXPECT_EQ(stored["extra"]["deep"], 1.0);
    EXPECT_EQ(save_scheme(folders.schemes(), folders.presets(), scheme, "").error(),
              AppError::bad_request("已有同名方案「My-Scheme」"));

    folders.put_preset("P.json", scheme_text("P"));
    auto preset = save_scheme(folders.schemes(), folders.presets(), scheme_named("P"), {});
    ASSERT_TRUE(preset);
    EXPECT_EQ((*preset)["builtin"], true);
}

TEST(SchemeSave, SavingAgainOverwritesAndALetterCaseChangeMovesTheFile) {
    SchemeFolders folders;
    folders.put_scheme("Alpha.json", scheme_text("Alpha"));
    folders.put_scheme("alpha.json", "another scheme's file");
    auto again = save_scheme(folders.schemes(), folders.presets(), scheme_named("alpha"), "Alpha");
    ASSERT_TRUE(again) << again.error().text();
    EXPECT_EQ(folders.scheme_file("alpha")["name"], "alpha");
    EXPECT_FALSE(folders.has_scheme_file("Alpha"));

    auto same = save_scheme(folders.schemes(), folders.presets(), scheme_named("alpha"), "alpha");
    ASSERT_TRUE(same);
    EXPECT_TRUE(folders.has_scheme_file("alpha"));
}

TEST(SchemeSave, RenamesMoveTheFileUnlessTheNameIsTaken) {
    SchemeFolders folders;
    folders.put_scheme("Alpha.json", scheme_text("Alpha"));
    folders.put_scheme("Beta.json", scheme_text("Beta", R"("mark": 1)"));
    EXPECT_EQ(
        save_scheme(folders.schemes(), folders.presets(), scheme_named("Beta"), "Alpha").error(),
        AppError::bad_request("已有同名方案「Beta」"));
    EXPECT_TRUE(folders.has_scheme_file("Alpha"));
    EXPECT_EQ(folders.scheme_file("Beta")["mark"], 1);

    auto renamed =
        save_scheme(folders.schemes(), folders.presets(), scheme_named("Gamma"), "Alpha");
    ASSERT_TRUE(renamed);
    EXPECT_TRUE(folders.has_scheme_file("Gamma"));
    EXPECT_FALSE(folders.has_scheme_file("Alpha"));

    EXPECT_EQ(save_scheme(folders.schemes(), folders.presets(), scheme_named("D"), "../x").error(),
              AppError::bad_request("方案 id 不合法"));
    EXPECT_FALSE(folders.has_scheme_file("D"));
}

TEST(SchemeSave, APresetCannotBeRenamedButCanBeSavedUnderItsName) {
    SchemeFolders folders;
    folders.put_preset("P.json", scheme_text("P"));
    ASSERT_EQ(*sync_builtin_schemes(folders.presets(), folders.schemes()), 1);
    EXPECT_EQ(save_scheme(folders.schemes(), folders.presets(), scheme_named("Q"), "P").error(),
              AppError::bad_request("内置方案不能改名"));
    Json changed = scheme_named("P");
    changed["mark"] = "user";
    auto saved = save_scheme(folders.schemes(), folders.presets(), changed, "P");
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["builtin"], true);
    EXPECT_EQ(*sync_builtin_schemes(folders.presets(), folders.schemes()), 0);
    EXPECT_EQ(folders.scheme_file("P")["mark"], "user");
}

TEST(SchemeSave, TheGeneralSchemeKeepsItsIdentity) {
    for (const auto& [name, old_id] :
         {std::pair<Json, std::optional<std::string>>{"Other", "generic"},
          std::pair<Json, std::optional<std::string>>{"通用方案", std::nullopt}}) {
        SchemeFolders folders;
        Json scheme = scheme_named(name);
        if (!old_id) scheme["id"] = "generic";
        auto saved = save_scheme(folders.schemes(), folders.presets(), scheme, old_id);
        ASSERT_TRUE(saved) << saved.error().text();
        EXPECT_EQ((*saved)["id"], "generic");
        EXPECT_EQ((*saved)["name"], "通用方案");
        EXPECT_EQ((*saved)["builtin"], false);
        EXPECT_EQ(folders.scheme_file("generic")["builtin"], false);
        EXPECT_EQ(folders.scheme_file("generic")["name"], "通用方案");
    }
}

TEST(SchemeSave, AFailedRemovalOfTheOldFileIsOnlyAWarning) {
    SchemeFolders folders;
    // A folder that is not empty stands where the old file was.
    std::filesystem::create_directories(folders.schemes() / "Alpha.json" / "inside");
    LogCapture log;
    auto saved = save_scheme(folders.schemes(), folders.presets(), scheme_named("Beta"), "Alpha");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(folders.has_scheme_file("Beta"));
    EXPECT_TRUE(log.has("旧方案文件删除失败 Alpha: Directory not empty (os error 39)"))
        << log.text();
}

TEST(SchemeDelete, RemovesFilesAndRemembersDeletedPresets) {
    SchemeFolders folders;
    folders.put_preset("P.json", scheme_text("P"));
    ASSERT_EQ(*sync_builtin_schemes(folders.presets(), folders.schemes()), 1);
    folders.put_scheme("mine.json", scheme_text("mine"));

    EXPECT_EQ(delete_scheme(folders.schemes(), folders.presets(), "generic").error(),
              AppError::bad_request("通用方案不可删除"));
    EXPECT_EQ(delete_scheme(folders.schemes(), folders.presets(), "../x").error(),
              AppError::bad_request("方案 id 不合法"));
    EXPECT_TRUE(delete_scheme(folders.schemes(), folders.presets(), "mine"));
    EXPECT_FALSE(folders.has_scheme_file("mine"));
    EXPECT_TRUE(delete_scheme(folders.schemes(), folders.presets(), "none"));
    EXPECT_TRUE(delete_scheme(folders.schemes(), folders.presets(), "P"));
    EXPECT_TRUE(delete_scheme(folders.schemes(), folders.presets(), "P"));
    EXPECT_FALSE(folders.has_scheme_file("P"));
    EXPECT_EQ(folders.manifest(), "{\n  \"deleted\": [\n    \"P\"\n  ]\n}");
    EXPECT_EQ(*sync_builtin_schemes(folders.presets(), folders.schemes()), 0);

    std::filesystem::create_directories(folders.schemes() / "full.json" / "inside");
    EXPECT_EQ(delete_scheme(folders.schemes(), folders.presets(), "full").error().kind,
              ErrorKind::Io);
}

}  // namespace
}  // namespace tv
