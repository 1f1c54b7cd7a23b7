#include "app/engine_host/engine_info.h"

#include <limits>

#include <gtest/gtest.h>

namespace tv {
namespace {

using Strings = std::vector<std::string>;
constexpr auto kNone = std::nullopt;

struct OptionCase {
    std::string line;
    std::optional<EngineOption> option;  // none: the line declares no option
};

TEST(ParseEngineInfo, ReadsEachOptionLineToTheGrammar) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const std::vector<OptionCase> cases = {
        {"option name Hash type spin default 64 min 1 max 16384",
         EngineOption{"Hash", "spin", "64", 1, 16384, {}}},
        {"option name Clear Hash type button",
         EngineOption{"Clear Hash", "button", kNone, kNone, kNone, {}}},
        {"option name ChaseRule type combo default skyrule var none var default var skyrule",
         EngineOption{
             "ChaseRule", "combo", "skyrule", kNone, kNone, {"none", "default", "skyrule"}}},
        {"option name Path type string default",
         EngineOption{"Path", "string", kNone, kNone, kNone, {}}},
        {"option name Path type string default   ",
         EngineOption{"Path", "string", kNone, kNone, kNone, {}}},
        {"option name Book type string default  my opening book.bin ",
         EngineOption{"Book", "string", "my opening book.bin", kNone, kNone, {}}},
        {"option name X type string default a min b",
         EngineOption{"X", "string", "a", kNone, kNone, {}}},
        {"option name X type string default a min 7",
         EngineOption{"X", "string", "a", 7, kNone, {}}},
        {"option name M type spin min -5 max +5", EngineOption{"M", "spin", kNone, -5, 5, {}}},
        {"option name M type spin min 5.0 max 0x10",
         EngineOption{"M", "spin", kNone, kNone, kNone, {}}},
        {"option name M type spin min - max 9223372036854775807",
         EngineOption{"M", "spin", kNone, kNone, std::numeric_limits<std::int64_t>::max(), {}}},
        {"option name M type spin min -9223372036854775808 max 9223372036854775808",
         EngineOption{"M", "spin", kNone, kMin, kNone, {}}},
        {"option name M type spin min 1 min 2", EngineOption{"M", "spin", kNone, 1, kNone, {}}},
        {"option name Style type combo default Solid var Very Strong var  var Solid",
         EngineOption{"Style", "combo", "Solid", kNone, kNone, {"Very", "Solid"}}},
        {"option name Hash spin default 64", kNone},
        {"option name  type check default true",
         EngineOption{"", "check", "true", kNone, kNone, {}}},
        {"option name min 3 type spin", EngineOption{"min 3", "spin", kNone, kNone, kNone, {}}},
        {"option name A type spin", EngineOption{"A", "spin", kNone, kNone, kNone, {}}},
        {"option name ", kNone},
        {"option Hash type spin", kNone},
        {"[stderr] option name Hash type spin", kNone},
    };
    for (const OptionCase& c : cases) {
        EngineInfo info = parse_engine_info({c.line});
        if (!c.option) {
            EXPECT_TRUE(info.options.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(info.options.size(), 1u) << c.line;
        EXPECT_EQ(info.options[0], *c.option) << c.line;
    }
}

TEST(ParseEngineInfo, TakesTheLastIdLinesAndKeepsOptionOrder) {
    EngineInfo info = parse_engine_info({"id name First", "id author  Two  Blanks ", "id name",
                                         "option name B type check", "id name Second engine",
                                         "info depth 1", "option name A type check", "uciok"});
    EXPECT_EQ(info.name, "Second engine");
    EXPECT_EQ(info.author, " Two  Blanks ");
    ASSERT_EQ(info.options.size(), 2u);
    EXPECT_EQ(info.options[0].param_name, "B");
    EXPECT_EQ(info.options[1].param_name, "A");

    EXPECT_EQ(parse_engine_info({"id name "}).name, "");
    EXPECT_EQ(parse_engine_info({"id name", "id author"}).name, kNone);
    EXPECT_EQ(parse_engine_info({"id name", "id author"}).author, kNone);
}

TEST(SplitOptionVars, TakesTheFirstWordAfterEachVar) {
    EXPECT_EQ(split_option_vars(" var a var b c var   var d var\te"), (Strings{"a", "b", "d"}));
    EXPECT_EQ(split_option_vars(" default x"), Strings{});
    EXPECT_EQ(split_option_vars(" var "), Strings{});
}

TEST(SerializeEngineOption, WritesAllSixKeysInOrder) {
    EXPECT_EQ(
        serialize_engine_option({"Hash", "spin", "64", 1, 16384, {}}).dump(),
        R"({"default":"64","max":16384,"min":1,"options":[],"paramName":"Hash","type":"spin"})");
    EXPECT_EQ(
        serialize_engine_option({"Rule", "combo", kNone, kNone, kNone, {"a", "b"}}).dump(),
        R"({"default":null,"max":null,"min":null,"options":["a","b"],"paramName":"Rule","type":"combo"})");
}

}  // namespace
}  // namespace tv
