#include "app/shell/base64.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Base64, EncodesWithPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64_encode(bytes), text);
        auto decoded = base64_decode(text);
        ASSERT_TRUE(decoded) << text << ": " << decoded.error().text();
        EXPECT_EQ(*decoded, bytes);
    }
}

TEST(Base64, RefusesEveryNonCanonicalText) {
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9", "Invalid padding"},
        {"Zg", "Invalid padding"},
        {"Zg=", "Invalid padding"},
        {"Zm 9v", "Invalid symbol 32, offset 2."},
        {"Zm9vY g==", "Invalid symbol 32, offset 5."},
        {"Zm9v\n", "Invalid symbol 10, offset 4."},
        {"Zm9v Zg==", "Invalid symbol 32, offset 4."},
        {"Z", "Invalid input length: 1"},
        {"Zm9vY", "Invalid input length: 5"},
        {"Z===", "Invalid symbol 61, offset 1."},
        {"====", "Invalid symbol 61, offset 0."},
        {"Zg=A", "Invalid symbol 61, offset 2."},
        {"Zg==Zg==", "Invalid symbol 61, offset 2."},
        {"Zh==", "Invalid last symbol 104, offset 1."},
        {"Zm9=", "Invalid last symbol 57, offset 2."},
        {"Zm9v-_==", "Invalid symbol 45, offset 4."},
    };
    for (const auto& [text, reason] : cases) {
        auto decoded = base64_decode(text);
        ASSERT_FALSE(decoded) << text;
        EXPECT_EQ(decoded.error(), AppError::bad_request(reason)) << text;
    }
}

}  // namespace
}  // namespace tv
