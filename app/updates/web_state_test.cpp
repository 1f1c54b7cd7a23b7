#include "app/updates/web_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/updates/bundle_testing.h"

namespace tv {
namespace {

using testdata::FakeHost;
using testdata::read_file;
using testdata::write_file;

WebState named(std::string native_version) {
    WebState state;
    state.native_version = std::move(native_version);
    return state;
}

TEST(ParseWebState, StrictReading) {
    WebState defaults;
    WebState only_current;
    only_current.current = "1.1.0.3";
    WebState three_attempts;
    three_attempts.attempts = 3;
    WebState full{"1.1.0#9-9", "1.1.0.4", "1.1.0.3", std::nullopt, 4294967295u};

    struct Case {
        const char* name;
        std::string_view text;
        std::optional<WebState> state;
    } cases[] = {
        {"only current", R"({"current": "1.1.0.3"})", only_current},
        {"unknown key ignored", R"({"other": [1, {"x": 2}], "attempts": 3})", three_attempts},
        {"any order, nulls", R"({"attempts": 4294967295, "pending": null, "prev": "1.1.0.3",
          "current": "1.1.0.4", "nativeVersion": "1.1.0#9-9"})",
         full},
        {"empty object", "{}", defaults},
        {"white space after", "{}  \n\t", defaults},
        {"attempts -1", R"({"attempts": -1})", std::nullopt},
        {"attempts 1.5", R"({"attempts": 1.5})", std::nullopt},
        {"attempts 3.0", R"({"attempts": 3.0})", std::nullopt},
        {"attempts too large", R"({"attempts": 4294967296})", std::nullopt},
        {"attempts text", R"({"attempts": "3"})", std::nullopt},
        {"nativeVersion null", R"({"nativeVersion": null})", std::nullopt},
        {"nativeVersion number", R"({"nativeVersion": 1})", std::nullopt},
        {"version a number", R"({"current": 110})", std::nullopt},
        {"repeated key", R"({"current": "1.1.0.3", "current": "1.1.0.4"})", std::nullopt},
        {"cut off", R"({"current": "1.1.0.3", "att)", std::nullopt},
        {"empty file", "", std::nullopt},
        {"trailing text", "{} x", std::nullopt},
        {"array", "[]", std::nullopt},
        {"invalid UTF-8", "{\"current\": \"\xFF\"}", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_web_state(c.text), c.state) << c.name;
}

TEST(ParseWebState, RepeatedKeysInsideIgnoredValuesDoNotCount) {
    EXPECT_TRUE(parse_web_state(R"({"other": {"a": 1, "a": 2}})"));
}

TEST(SerializeWebState, FixedOrderAndForm) {
    EXPECT_EQ(*serialize_web_state({}),
              "{\n  \"nativeVersion\": \"\",\n  \"current\": null,\n  \"prev\": null,\n"
              "  \"pending\": null,\n  \"attempts\": 0\n}");
    WebState state{"1.1.0#1-2", "1.1.0.4", std::nullopt, "1.1.0.5", 7};
    std::string text = *serialize_web_state(state);
    EXPECT_EQ(text,
              "{\n  \"nativeVersion\": \"1.1.0#1-2\",\n  \"current\": \"1.1.0.4\",\n"
              "  \"prev\": null,\n  \"pending\": \"1.1.0.5\",\n  \"attempts\": 7\n}");
    EXPECT_EQ(parse_web_state(text), state);
    EXPECT_EQ(serialize_web_state(named("\xFF")).error().kind, ErrorKind::Storage);
}

TEST(WebStateFile, MissingFileLoadsTheDefault) {
    FakeHost fake;
    EXPECT_EQ(web_state_load(fake.host().app_data_folder), WebState{});
}

TEST(WebStateFile, SaveWritesThroughTheTemporaryFile) {
    FakeHost fake;
    auto app_data_folder = fake.host().app_data_folder;
    ASSERT_TRUE(web_state_save(app_data_folder, {}));
    EXPECT_EQ(read_file(fake.web() / "web-state.json"), *serialize_web_state({}));
    EXPECT_FALSE(std::filesystem::exists(fake.web() / "web-state.tmp"));

    WebState state{"id", "1.1.0.3", std::nullopt, std::nullopt, 1};
    ASSERT_TRUE(web_state_save(app_data_folder, state));
    EXPECT_EQ(web_state_load(app_data_folder), state);
    EXPECT_EQ(web_state_current_version(app_data_folder), "1.1.0.3");
}

TEST(WebStateFile, UnreadableFileLoadsTheDefault) {
    FakeHost fake;
    write_file(fake.web() / "web-state.json", R"({"attempts": 1.5})");
    EXPECT_EQ(web_state_load(fake.host().app_data_folder), WebState{});
    std::filesystem::remove(fake.web() / "web-state.json");
    std::filesystem::create_directories(fake.web() / "web-state.json");
    EXPECT_EQ(web_state_load(fake.host().app_data_folder), WebState{});
    std::filesystem::remove(fake.web() / "web-state.json");
    ASSERT_EQ(::mkfifo((fake.web() / "web-state.json").c_str(), 0600), 0);
    EXPECT_EQ(web_state_load(fake.host().app_data_folder), WebState{});  // not waited on
}

TEST(WebStateFile, FailedSaveKeepsTheOldFile) {
    FakeHost fake;
    auto app_data_folder = fake.host().app_data_folder;
    ASSERT_TRUE(web_state_save(app_data_folder, named("old")));
    std::filesystem::create_directories(fake.web() / "web-state.tmp");  // cannot be opened
    auto saved = web_state_save(app_data_folder, named("new"));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, ErrorKind::Io);
    EXPECT_EQ(saved.error().message, "Is a directory (os error 21)");
    EXPECT_EQ(web_state_load(app_data_folder).native_version, "old");
}

TEST(WebBundleDir, ResolutionFailure) {
    FakeHost fake;
    fake.data_available = false;
    auto app_data_folder = fake.host().app_data_folder;
    auto dir = web_bundle_dir(app_data_folder);
    EXPECT_EQ(dir.error(), AppError::storage("无法获取应用数据目录: no data folder"));
    EXPECT_EQ(web_state_save(app_data_folder, {}).error(), dir.error());
    EXPECT_EQ(web_state_load(app_data_folder), WebState{});
    // The name is tested before the folder is resolved.
    EXPECT_EQ(web_bundle_version_valid(app_data_folder, "x").error(),
              AppError::bad_request("前端包版本号不合法"));
    EXPECT_EQ(web_bundle_version_valid(app_data_folder, "1.1.0.3").error(), dir.error());
}

TEST(WebBundleVersionValid, Names) {
    FakeHost fake;
    auto app_data_folder = fake.host().app_data_folder;
    for (const char* good : {"1.1.0.3", "1.1.0.", "7", "1..2"}) {
        auto folder = web_bundle_version_valid(app_data_folder, good);
        ASSERT_TRUE(folder) << good;
        EXPECT_EQ(*folder, fake.web() / good);
    }
    for (std::string bad :
         std::vector<std::string>{"", ".", "..", "...", "1.1.0.3a", "1/2", std::string(33, '1')}) {
        EXPECT_EQ(web_bundle_version_valid(app_data_folder, bad).error(),
                  AppError::bad_request("前端包版本号不合法"))
            << bad;
    }
    EXPECT_TRUE(web_bundle_version_valid(app_data_folder, std::string(32, '1')));
}

TEST(NativeVersionId, StampFromTheExecutable) {
    FakeHost fake;
    EXPECT_EQ(native_version_id("1.1.0", fake.executable()), testdata::kIdentity);
    EXPECT_EQ(native_version_id("1.1.0", fake.data() / "missing"), "1.1.0#");
    struct utimbuf before_1970 {
        - 10, -10
    };
    ::utime(fake.executable().c_str(), &before_1970);
    EXPECT_EQ(native_version_id("1.1.0", fake.executable()), "1.1.0#");
    EXPECT_TRUE(native_version_id("1.1.0").starts_with("1.1.0#"));
    EXPECT_GT(native_version_id("1.1.0").size(), 10u);
}

TEST(AppFlavorId, ByProductName) {
    EXPECT_EQ(app_flavor_id("Tolvane揭棋"), "deduruv-idozo");
    EXPECT_EQ(app_flavor_id("Tolvane象棋"), "desktop");
    EXPECT_EQ(app_flavor_id(std::nullopt), "desktop");
}

}  // namespace
}  // namespace tv
