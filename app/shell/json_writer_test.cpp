#include "app/shell/json_writer.h"

#include <gtest/gtest.h>

#include "app/shell/json_reader.h"

namespace tv {
namespace {

TEST(JsonWriter, WritesThePrettyFormWithKeysInByteOrder) {
    Json value = *parse_json(
        R"({"b": {"y": [], "x": {}}, "B": [1, -2, "\"\\\n\u0001é"], "clickPointsEnabled": false,)"
        R"( "clickPoints": [], "a": null})");
    EXPECT_EQ(*pretty_json(value),
              "{\n"
              "  \"B\": [\n"
              "    1,\n"
              "    -2,\n"
              "    \"\\\"\\\\\\n\\u0001é\"\n"
              "  ],\n"
              "  \"a\": null,\n"
              "  \"b\": {\n"
              "    \"x\": {},\n"
              "    \"y\": []\n"
              "  },\n"
              "  \"clickPoints\": [],\n"
              "  \"clickPointsEnabled\": false\n"
              "}");
    EXPECT_EQ(*pretty_json(Json::object()), "{}");
    EXPECT_EQ(*pretty_json(nullptr), "null");
}

TEST(JsonWriter, NumbersReadBackAsTheyWereRead) {
    const struct {
        const char* read;
        const char* written;
    } cases[] = {
        {"1", "1"},
        {"-7", "-7"},
        {"18446744073709551615", "18446744073709551615"},
        {"1.0", "1.0"},
        {"0.1", "0.1"},
        {"1e300", "1e300"},
        {"1e-7", "1e-7"},
        {"1.5e-7", "1.5e-7"},
        {"123.456", "123.456"},
        {"-0.0", "-0.0"},
        {"1e15", "1000000000000000.0"},
        {"1e16", "1e16"},
        {"0.00001", "0.00001"},
        {"2.5e20", "2.5e20"},
        {"300.0", "300.0"},
    };
    for (const auto& c : cases) {
        auto value = parse_json(c.read);
        ASSERT_TRUE(value) << c.read;
        EXPECT_EQ(*pretty_json(*value), c.written) << c.read;
        EXPECT_EQ(*parse_json(*pretty_json(*value)), *value) << c.read;
    }
    EXPECT_EQ(json_double_text(std::nan("")), "null");
}

TEST(JsonWriter, RefusesTextThatIsNotUtf8) {
    auto written = pretty_json(Json{{"a", std::string("\xFF")}});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, ErrorKind::Storage);
}

}  // namespace
}  // namespace tv
