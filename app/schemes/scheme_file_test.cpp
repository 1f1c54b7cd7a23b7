#include "app/schemes/scheme_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/schemes/scheme_testing.h"

namespace tv {
namespace {

TEST(SchemeFileStem, CleansNamesIntoStems) {
    std::string eighty;
    std::string sixty;
    for (int i = 0; i < 80; ++i) eighty += "棋";
    for (int i = 0; i < 60; ++i) sixty += "棋";
    const struct {
        std::string name;
        std::string stem;
    } cases[] = {
        {"  My:Scheme?  ", "My-Scheme"},
        {"..\\x", "x"},
        {"---", ""},
        {"GENERIC", ""},
        {"generic", ""},
        {"通用方案", ""},
        {" 通用方案\u3000", ""},
        {"Com1", ""},
        {"LPT9", ""},
        {"nul", ""},
        {"com1x", "com1x"},
        {"con.x", "con.x"},
        {"com0", "com0"},
        {"", ""},
        {"a\tb", "a-b"},
        {"a\u3000b", "a\u3000b"},
        {"\u3000\u00A0a\u2028", "a"},
        {"a\x7F"
         "b\u0080c",
         "a-b-c"},
        {"a\"*/:<>?\\|b", "a---------b"},
        {" . -a- . ", "a"},
        {eighty, sixty},
        {std::string(59, 'x') + "-y", std::string(59, 'x')},
        {std::string(61, 'x'), std::string(60, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(scheme_file_stem(c.name), c.stem) << c.name;
    EXPECT_EQ(scheme_file_stem(eighty).size(), 180u);
}

TEST(SchemeId, RefusesIdentifiersThatLeaveTheFolder) {
    for (const std::string& id :
         std::vector<std::string>{"", "a/b", "a\\b", "a..b", "..", std::string("a\0b", 3)}) {
        EXPECT_EQ(check_scheme_id(id).error(), AppError::bad_request("方案 id 不合法")) << id;
    }
    for (std::string id : {"a.b", "通用方案", "generic", ".hidden"}) {
        EXPECT_TRUE(check_scheme_id(id)) << id;
    }
    EXPECT_EQ(scheme_id_of(Json{{"id", "a"}}), "a");
    EXPECT_EQ(scheme_id_of(Json{{"id", 5}}), "");
    EXPECT_EQ(scheme_id_of(Json::array({"id"})), "");
}

TEST(SchemeValidation, TakesTheFirstFailureInOrder) {
    const struct {
        const char* text;
        const char* error;  // null: valid
    } cases[] = {
        {R"([])", "不是有效的连线方案文件"},
        {R"({"version": 1, "id": "a"})", "不是有效的连线方案文件"},
        {R"({"format": "x", "version": 1, "id": "a"})", "不是有效的连线方案文件"},
        {R"({"format": "x", "version": 2})", "不是有效的连线方案文件"},
        {R"({"format": "tolvane-scheme", "version": "1", "id": "a"})", "连线方案版本不支持"},
        {R"({"format": "tolvane-scheme", "version": 2, "id": "a"})", "连线方案版本不支持"},
        {R"({"format": "tolvane-scheme", "id": "a"})", "连线方案版本不支持"},
        {R"({"format": "tolvane-scheme", "version": 2})", "连线方案版本不支持"},
        {R"({"format": "tolvane-scheme", "version": 1, "id": ""})", "方案缺少 id"},
        {R"({"format": "tolvane-scheme", "version": 1, "id": 7})", "方案缺少 id"},
        {R"({"format": "tolvane-scheme", "version": 1.0, "id": "a"})", nullptr},
        {R"({"format": "tolvane-scheme", "version": 1, "id": "a", "name": 3})", nullptr},
    };
    for (const auto& c : cases) {
        auto valid = validate_scheme(*parse_json(c.text));
        if (c.error) {
            EXPECT_EQ(valid.error(), AppError::bad_request(c.error)) << c.text;
        } else {
            EXPECT_TRUE(valid) << c.text;
        }
    }
}

TEST(SchemeIdentity, SetsIdAndNameAndDropsDerivedKeys) {
    Json scheme = {
        {"id", "z"},        {"name", "Q"},          {"builtin", true},          {"legacyId", "u"},
        {"builtinHash", 1}, {"userModified", true}, {"extra", {{"builtin", 1}}}};
    strip_derived_keys(scheme);
    set_scheme_identity(scheme, "a");
    EXPECT_EQ(scheme, (Json{{"id", "a"}, {"name", "a"}, {"extra", {{"builtin", 1}}}}));
    set_scheme_identity(scheme, "generic");
    EXPECT_EQ(scheme["name"], "通用方案");
    Json array = Json::array({1});
    set_scheme_identity(array, "a");
    strip_derived_keys(array);
    EXPECT_EQ(array, Json::array({1}));
}

TEST(SchemeWrite, WritesSortedPrettyJsonWithoutFinalLineBreak) {
    SchemeFolders folders;
    Json scheme = *parse_json(
        R"({"name": "a", "id": "a", "actions": {"clickPointsEnabled": true, "clickPoints": []},)"
        R"( "Zed": 1.0, "sortNum": 2, "window": {}})");
    ASSERT_TRUE(write_scheme_file(folders.schemes() / "deep", scheme));
    EXPECT_EQ(read_file(folders.schemes() / "deep" / "a.json"),
              "{\n"
              "  \"Zed\": 1.0,\n"
              "  \"actions\": {\n"
              "    \"clickPoints\": [],\n"
              "    \"clickPointsEnabled\": true\n"
              "  },\n"
              "  \"id\": \"a\",\n"
              "  \"name\": \"a\",\n"
              "  \"sortNum\": 2,\n"
              "  \"window\": {}\n"
              "}");
}

TEST(SchemeWrite, ARefusedIdentifierTouchesNothing) {
    SchemeFolders folders;
    for (const char* id : {"../x", "", "a..b"}) {
        EXPECT_EQ(write_scheme_file(folders.schemes(), Json{{"id", id}}).error(),
                  AppError::bad_request("方案 id 不合法"));
    }
    EXPECT_FALSE(std::filesystem::exists(folders.schemes()));
}

// Every file in the folder, names only.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SchemeWrite, AWriteCutShortLeavesTheOldFileWholeAndNoTemporary) {
    SchemeFolders folders;
    Json big = {{"id", "a"}, {"pad", std::string(4096, 'p')}};
    ASSERT_TRUE(write_scheme_file(folders.schemes(), Json{{"id", "a"}}));
    std::string before = read_file(folders.schemes() / "a.json");

    // A file-size limit makes the write fail part-way.
    struct rlimit old_limit;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto limited = write_scheme_file(folders.schemes(), big);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::signal(SIGXFSZ, old_handler);
    ASSERT_FALSE(limited);
    EXPECT_EQ(limited.error(), AppError::io(os_error_text(EFBIG)));
    EXPECT_EQ(read_file(folders.schemes() / "a.json"), before);
    EXPECT_EQ(names_in(folders.schemes()), std::vector<std::string>{"a.json"});
}

TEST(SchemeWrite, AReadOnlyFolderLeavesTheOldFileWhole) {
    if (::geteuid() == 0) GTEST_SKIP() << "a read-only folder does not stop root";
    SchemeFolders folders;
    Json big = {{"id", "a"}, {"pad", "new"}};
    ASSERT_TRUE(write_scheme_file(folders.schemes(), Json{{"id", "a"}}));
    std::string before = read_file(folders.schemes() / "a.json");
    ::chmod(folders.schemes().c_str(), 0500);
    auto refused = write_scheme_file(folders.schemes(), big);
    ::chmod(folders.schemes().c_str(), 0700);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), AppError::io(os_error_text(EACCES)));
    EXPECT_EQ(read_file(folders.schemes() / "a.json"), before);
    EXPECT_EQ(names_in(folders.schemes()), std::vector<std::string>{"a.json"});
}

TEST(SchemeWrite, ANameThatIsNoRegularFileIsRefusedUntouched) {
    SchemeFolders folders;
    std::filesystem::create_directories(folders.schemes());
    const auto fifo = folders.schemes() / "a.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto refused = write_scheme_file(folders.schemes(), Json{{"id", "a"}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), AppError::io("不是普通文件: " + fifo.string()));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(names_in(folders.schemes()), std::vector<std::string>{"a.json"});
}

TEST(SchemeWrite, TheDefaultGeneralSchemeIsTheRecordOfTheGeneralScheme) {
    EXPECT_EQ(*pretty_json(default_general_scheme()),
              "{\n"
              "  \"actions\": {\n"
              "    \"autoRestart\": {\n"
              "      \"enabled\": false,\n"
              "      \"templates\": []\n"
              "    },\n"
              "    \"clickPoints\": [],\n"
              "    \"clickPointsEnabled\": false\n"
              "  },\n"
              "  \"format\": \"tolvane-scheme\",\n"
              "  \"id\": \"generic\",\n"
              "  \"move\": {\n"
              "    \"interactMode\": \"auto\",\n"
              "    \"pollInterval\": 300\n"
              "  },\n"
              "  \"name\": \"通用方案\",\n"
              "  \"recognize\": {\n"
              "    \"mode\": \"stable\"\n"
              "  },\n"
              "  \"sortNum\": 0,\n"
              "  \"version\": 1,\n"
              "  \"window\": {}\n"
              "}");
}

}  // namespace
}  // namespace tv
