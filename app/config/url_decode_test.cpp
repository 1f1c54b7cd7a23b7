#include "app/config/url_decode.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(PercentDecode, Cases) {
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"/%61pp.js", "/app.js"},
        {"/%zz.js", "/%zz.js"},
        {"%4", "%4"},
        {"%", "%"},
        {"a%2e%2E", "a.."},
        {"%5C", "\\"},
        {"%%41", "%A"},
        {"%00", std::string_view("\0", 1)},
    };
    for (auto [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSequence) {
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"plain", "plain"},
        {"\xE6\x8F\xAD", "\xE6\x8F\xAD"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xE6\x8F", "\xEF\xBF\xBD"},                              // cut off
        {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xF0\x9F\x41",
         "\xEF\xBF\xBD"
         "A"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(utf8_lossy(in), out);
}

TEST(DecodeUrlPath, DecodesThenRepairs) {
    EXPECT_EQ(decode_url_path("/%E6%8F%AD"), "/\xE6\x8F\xAD");
    EXPECT_EQ(decode_url_path("/%FF"), "/\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tv
