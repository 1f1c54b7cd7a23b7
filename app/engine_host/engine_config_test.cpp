#include "app/engine_host/engine_config.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(EngineConfig, ReadsOnlyTextMembersOfAnObject) {
    struct Case {
        Json config;
        const char* path;
        const char* protocol;
        int nice;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {Json::array({"a"}), "", "uci", 10, {}},
        {Json(1), "", "uci", 10, {}},
        {{{"path", 1}, {"protocol", nullptr}, {"launchArgs", {"a"}}}, "", "uci", 10, {}},
        {{{"path", "/e/x"}, {"protocol", "UCCI"}, {"priority", "high"}, {"launchArgs", "-a b"}},
         "/e/x",
         "UCCI",
         -10,
         {"-a", "b"}},
        {{{"path", ""}, {"protocol", ""}, {"other", "x"}}, "", "", 10, {}},
    };
    for (const Case& c : cases) {
        EngineConfig read = read_engine_config(c.config);
        EXPECT_EQ(read.path, c.path) << c.config;
        EXPECT_EQ(read.protocol, c.protocol) << c.config;
        EXPECT_EQ(read.nice, c.nice) << c.config;
        EXPECT_EQ(read.args, c.args) << c.config;
    }
}

TEST(EngineConfig, LaunchArgumentsSplitAtEveryRunOfUnicodeWhiteSpace) {
    using Args = std::vector<std::string>;
    const std::pair<const char*, Args> cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"a  b\tc", {"a", "b", "c"}},
        {"a\u3000b\u2028c\u0085d\u00a0e", {"a", "b", "c", "d", "e"}},
        {"\"x y\" 'z'", {"\"x", "y\"", "'z'"}},
        {"\u4f60\u597d \u00e9", {"\u4f60\u597d", "\u00e9"}},
        {"a\u200bb", {"a\u200bb"}},  // a zero-width space is no white space
    };
    for (const auto& [text, args] : cases) EXPECT_EQ(split_launch_args(text), args) << text;
}

}  // namespace
}  // namespace tv
