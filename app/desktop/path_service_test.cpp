#include "app/desktop/path_service.h"

#include <gtest/gtest.h>

#include "app/desktop/os_service.h"

namespace tv {
namespace {

using nlohmann::json;

const PathContext kContext{
    {"/c/app", "/d/app", "/d/app", "/k/app", "/d/app/logs"}, "/opt/app", "/work"};

json path_call(std::string_view command, json args) {
    auto result = call_path_service(command, args, kContext);
    return result ? *result : json{{"error", result.error().text()}};
}

TEST(PathService, Arithmetic) {
    struct Case {
        const char* command;
        json args;
        json expected;
    };
    const Case cases[] = {
        {"join", {{"paths", {"/a", "b/", "../c"}}}, "/a/c"},
        {"join", {{"paths", {"a", "/abs"}}}, "/abs"},
        {"normalize", {{"path", "/a/./b//c/"}}, "/a/b/c"},
        {"basename", {{"path", "/a/b.pgn"}}, "b.pgn"},
        {"basename", {{"path", "/a/b.pgn"}, {"ext", ".pgn"}}, "b"},
        {"basename", {{"path", "/a/b/"}}, "b"},
        {"dirname", {{"path", "/a/b.pgn"}}, "/a"},
        {"extname", {{"path", "/a/b.tar.gz"}}, "gz"},
        {"is_absolute", {{"path", "/a"}}, true},
        {"is_absolute", {{"path", "a"}}, false},
        {"resolve", {{"paths", {"x", "../y"}}}, "/work/y"},
        {"resolve_directory", {{"directory", "appData"}, {"path", "storage"}}, "/d/app/storage"},
        {"resolve_directory", {{"directory", "appLog"}}, "/d/app/logs"},
        {"resolve_directory", {{"directory", "resource"}, {"path", "engines"}}, "/opt/app/engines"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(path_call(c.command, c.args), c.expected) << c.command << c.args;
}

TEST(PathService, Refusals) {
    EXPECT_EQ(path_call("extname", {{"path", "/a/b"}}), json({{"error", "path has no extension"}}));
    EXPECT_EQ(path_call("dirname", {{"path", "/"}}),
              json({{"error", "path has no parent folder"}}));
    EXPECT_EQ(path_call("basename", {{"path", "/"}}), json({{"error", "path has no base name"}}));
    EXPECT_EQ(path_call("resolve_directory", {{"directory", "moon"}}),
              json({{"error", "unknown folder: moon"}}));
    EXPECT_EQ(path_call("join", {{"paths", {1}}}),
              json({{"error", "invalid argument `paths`: expected an array of strings"}}));
    EXPECT_EQ(path_call("normalize", json::object()),
              json({{"error", "invalid argument `path`: expected a string"}}));
}

TEST(OsService, LocaleTags) {
    EXPECT_EQ(bcp47_locale("zh_CN.UTF-8"), "zh-CN");
    EXPECT_EQ(bcp47_locale("de_DE@euro"), "de-DE");
    EXPECT_EQ(bcp47_locale("en"), "en");
    EXPECT_FALSE(bcp47_locale("C"));
    EXPECT_FALSE(bcp47_locale("POSIX"));
    EXPECT_FALSE(bcp47_locale(""));
    EXPECT_EQ(*call_os_service("platform"), json("linux"));
    EXPECT_EQ(*call_os_service("family"), json("unix"));
    EXPECT_FALSE(call_os_service("hostname"));
}

}  // namespace
}  // namespace tv
