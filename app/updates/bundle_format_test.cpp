#include "app/updates/bundle_format.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/updates/bundle_testing.h"

namespace tv {
namespace {

using Json = nlohmann::json;
using testdata::FakeHost;
using testdata::sha256_of;
using testdata::write_file;

TEST(BundleVersion, Rule) {
    for (std::string good : std::vector<std::string>{"1.1.0.7", "1.1.0.", "...", "1..0.3",
                                                     "1.1.0." + std::string(26, '9')}) {
        EXPECT_TRUE(web_bundle_version_follows_rule(good)) << good;
    }
    for (std::string bad :
         std::vector<std::string>{"", "1.1.0", "1.1.0.7.1", "1.1.0.7a", "v1.1.0.7", "1.1.0.-7",
                                  "1.1.0." + std::string(27, '9')}) {
        EXPECT_FALSE(web_bundle_version_follows_rule(bad)) << bad;
    }
}

TEST(BundleVersion, MatchWithTheApplication) {
    struct Case {
        std::string_view version, app;
        bool match;
    } cases[] = {
        {"1.1.0.7", "1.1.0", true},   {"1.1.0.", "1.1.0", true}, {"1.1.1.7", "1.1.0", false},
        {"1.10.0.7", "1.1.0", false}, {"...", "1.1.0", false},   {"1.1.0.7", "1.1.0.9", true},
        {"2.0.0.1", "2.0.0", true},
    };
    for (auto [version, app, match] : cases) {
        EXPECT_EQ(web_bundle_version_matches(version, app), match) << version << " " << app;
    }
}

TEST(BundlePath, Rule) {
    struct Case {
        std::string_view name;
        std::optional<std::string> path;
    } cases[] = {
        {"/assets/app.js", "assets/app.js"},
        {"./assets//app.js", "assets/app.js"},
        {"assets/./app.js/", "assets/app.js"},
        {"index.html", "index.html"},
        {"..x/y..", "..x/y.."},
        {"a/../b", std::nullopt},
        {"assets\\app.js", std::nullopt},
        {"C:/x", std::nullopt},
        {"a/b:c", std::nullopt},
        {std::string_view("a\0.js", 5), std::nullopt},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"//", std::nullopt},
        {".", std::nullopt},
        {"./.", std::nullopt},
        {"..", std::nullopt},
    };
    for (auto [name, path] : cases) EXPECT_EQ(web_bundle_normalize_path(name), path) << name;
}

TEST(BundlePath, RequestPaths) {
    struct Case {
        std::string_view request;
        std::optional<std::string> path;
    } cases[] = {
        {"/", "index.html"},
        {"", "index.html"},
        {"%2F", "index.html"},
        {"//", std::nullopt},
        {"/%61pp.js", "app.js"},
        {"/%zz.js", "%zz.js"},
        {"/%2e%2e/x", std::nullopt},
        {"/%2E%2E/web-state.json", std::nullopt},
        {"/a%5Cb.js", std::nullopt},
        {"/a%3Ab", std::nullopt},
        {"/index.html%00.js", std::nullopt},
        {"/%252e%252e/x", "%2e%2e/x"},  // decoded once only
        {"/%E6%8F%AD.png", "\xE6\x8F\xAD.png"},
        {"/%FF.png", "\xEF\xBF\xBD.png"},
        {"/assets/app.js", "assets/app.js"},
    };
    for (auto [request, path] : cases) {
        EXPECT_EQ(web_bundle_request_path(request), path) << request;
    }
}

class BundleFolder : public ::testing::Test {
  protected:
    std::filesystem::path folder() const { return fake_.web() / "1.1.0.7"; }
    FakeHost fake_;
};

TEST_F(BundleFolder, ReadyTest) {
    EXPECT_FALSE(web_bundle_folder_ready(folder(), "1.1.0.7"));  // no folder
    fake_.make_bundle("1.1.0.7");
    EXPECT_TRUE(web_bundle_folder_ready(folder(), "1.1.0.7"));
    EXPECT_FALSE(web_bundle_folder_ready(folder(), "1.1.0.8"));  // manifest names another

    for (std::string_view manifest : {"[]", "{", R"({"version": 1107})", "{}"}) {
        write_file(folder() / "web-manifest.json", manifest);
        EXPECT_FALSE(web_bundle_folder_ready(folder(), "1.1.0.7")) << manifest;
    }
    fake_.make_bundle("1.1.0.7");
    std::filesystem::remove(folder() / "index.html");
    std::filesystem::create_directory(folder() / "index.html");
    EXPECT_FALSE(web_bundle_folder_ready(folder(), "1.1.0.7"));
    std::filesystem::remove(folder() / "index.html");
    write_file(folder() / "real.html", "<p>entry</p>");
    std::filesystem::create_symlink("real.html", folder() / "index.html");
    EXPECT_FALSE(web_bundle_folder_ready(folder(), "1.1.0.7"));  // a link is no bundle file
}

TEST_F(BundleFolder, Verification) {
    write_file(folder() / "a.js", "alpha");
    write_file(folder() / "assets/app.js", "app");
    std::string a = sha256_of("alpha");
    std::string upper_app = sha256_of("app");
    for (char& c : upper_app) c = static_cast<char>(std::toupper(c));

    struct Case {
        const char* name;
        Json manifest;
        std::optional<std::string> error;
    } cases[] = {
        {"no files", Json{{"version", "1.1.0.7"}}, std::nullopt},
        {"not an object", Json::array(), std::nullopt},
        {"files not an object", Json{{"files", "x"}}, std::nullopt},
        {"empty files", Json{{"files", Json::object()}}, std::nullopt},
        {"good, uppercase digest, leading slash",
         Json{{"files", {{"a.js", a}, {"/assets/app.js", upper_app}}}}, std::nullopt},
        {"digest a number", Json{{"files", {{"a.js", 5}}}}, "前端资源包校验失败"},
        {"digest null", Json{{"files", {{"a.js", nullptr}}}}, "前端资源包校验失败"},
        {"wrong digest", Json{{"files", {{"a.js", sha256_of("beta")}}}}, "前端资源包校验失败"},
        {"digest cut short", Json{{"files", {{"a.js", a.substr(1)}}}}, "前端资源包校验失败"},
        {"missing file", Json{{"files", {{"b.js", a}}}}, "前端资源包缺少文件"},
        {"a folder", Json{{"files", {{"assets", a}}}}, "前端资源包缺少文件"},
        {"a link to a good file", Json{{"files", {{"link.js", a}}}}, "前端资源包缺少文件"},
        {"a file in a linked folder", Json{{"files", {{"linked/app.js", upper_app}}}},
         "前端资源包缺少文件"},
        {"a FIFO", Json{{"files", {{"pipe.js", a}}}}, "前端资源包缺少文件"},
        {"backslash key", Json{{"files", {{"assets\\app.js", a}}}}, "前端资源包路径不合法"},
        {"escaping key", Json{{"files", {{"../x", a}}}}, "前端资源包路径不合法"},
        {"first in key order decides", Json{{"files", {{"b.js", a}, {"a.js", sha256_of("x")}}}},
         "前端资源包校验失败"},
    };
    write_file(folder() / "assets\\app.js", "app");
    std::filesystem::create_symlink("a.js", folder() / "link.js");
    std::filesystem::create_directory_symlink("assets", folder() / "linked");
    ASSERT_EQ(::mkfifo((folder() / "pipe.js").c_str(), 0600), 0);
    for (const auto& c : cases) {
        auto verified = web_bundle_verify(c.manifest, folder());
        if (!c.error) {
            EXPECT_TRUE(verified) << c.name << ": " << verified.error().message;
        } else {
            ASSERT_FALSE(verified) << c.name;
            EXPECT_EQ(verified.error(), AppError::bad_request(*c.error)) << c.name;
        }
    }
}

}  // namespace
}  // namespace tv
