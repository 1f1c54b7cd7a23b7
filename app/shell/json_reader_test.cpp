#include "app/shell/json_reader.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonReader, ReadsOneValueWithNumbersOfTheirKind) {
    auto value = parse_json(
        " {\"b\": [1, -2, 1.0, 2e3, 18446744073709551616, -0, 0.1],"
        " \"a\": \"x\\u00e9\\ud83d\\ude00\\n\", \"c\": null}\r\n");
    ASSERT_TRUE(value) << value.error().text();
    const Json& b = (*value)["b"];
    EXPECT_TRUE(b[0].is_number_unsigned());
    EXPECT_TRUE(b[1].is_number_integer());
    EXPECT_TRUE(b[2].is_number_float());
    EXPECT_TRUE(b[3].is_number_float());
    EXPECT_TRUE(b[4].is_number_float());  // beyond 64 bits
    EXPECT_EQ(b[3].get<double>(), 2000.0);
    EXPECT_EQ((*value)["a"], "x\xC3\xA9\xF0\x9F\x98\x80\n");
    EXPECT_EQ(value->begin().key(), "a");
    EXPECT_EQ(*parse_json("\"s\""), "s");
    EXPECT_EQ(*parse_json("5"), 5);
    EXPECT_EQ(*parse_json("{\"k\":1,\"k\":2}"), Json({{"k", 2}}));
}

TEST(JsonReader, FailuresNameTheReasonAndWhere) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"  \n ", "EOF while parsing a value at line 2 column 1"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"[1,\n 2", "EOF while parsing a list at line 2 column 2"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
        {"trux", "expected ident at line 1 column 4"},
        {"\"ab", "EOF while parsing a string at line 1 column 3"},
        {"\"a\tb\"",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"\\x\"", "invalid escape at line 1 column 3"},
        {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
        {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
        {"01", "invalid number at line 1 column 2"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"-a", "invalid number at line 1 column 2"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.e", "invalid number at line 1 column 3"},
        {"1e400", "number out of range at line 1 column 5"},
        {"x", "expected value at line 1 column 1"},
        {nested(128), "recursion limit exceeded at line 1 column 128"},
        {"\"\xFF\"", "stream did not contain valid UTF-8"},
        {"\"\xED\xA0\x80\"", "stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) {
        auto value = parse_json(c.text);
        ASSERT_FALSE(value) << c.text;
        EXPECT_EQ(value.error().text(), c.error) << c.text;
        EXPECT_EQ(value.error().kind, ErrorKind::Storage);
    }
    EXPECT_TRUE(parse_json(nested(127)));
    EXPECT_EQ(*parse_json("1e-400"), 0.0);
}

TEST(JsonReader, MemberChecksEndTheReadWhereTheyRefuse) {
    JsonMemberCheck no_twice = [seen = std::make_shared<int>(0)](
                                   const std::string& key,
                                   const Json* value) -> std::optional<std::string> {
        if (key == "d" && !value && ++*seen > 1) return "duplicate field `d`";
        if (key == "d" && value && !value->is_array()) {
            return "invalid type: " + json_unexpected_text(*value) + ", expected a sequence";
        }
        return std::nullopt;
    };
    auto twice = parse_json("{\"d\": [], \"d\": []}", no_twice);
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().text(), "duplicate field `d` at line 1 column 13");
    auto typed = parse_json("{\"d\": 5}", [](const std::string&, const Json* value) {
        return value && !value->is_array()
                   ? std::optional<std::string>("invalid type: " + json_unexpected_text(*value) +
                                                ", expected a sequence")
                   : std::nullopt;
    });
    ASSERT_FALSE(typed);
    EXPECT_EQ(typed.error().text(),
              "invalid type: integer `5`, expected a sequence at line 1 column 7");
    // Only the top-level object's members are looked at.
    EXPECT_TRUE(parse_json("[{\"d\": 1, \"d\": 2}]", no_twice));
}

TEST(JsonReader, FilesAreReadWholeAndOnlyWhenRegular) {
    TempFolder folder;
    write_file(folder.path() / "a.json", "{\"x\": 1}");
    EXPECT_EQ(*read_json_file(folder.path() / "a.json"), Json({{"x", 1}}));
    auto missing = read_json_file(folder.path() / "none.json");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), AppError::io("No such file or directory (os error 2)"));
    EXPECT_EQ(read_json_file(folder.path()).error(), AppError::io("Is a directory (os error 21)"));
    ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(read_json_file(folder.path() / "fifo").error(),
              AppError::io("不是普通文件: " + (folder.path() / "fifo").string()));
}

}  // namespace
}  // namespace tv
