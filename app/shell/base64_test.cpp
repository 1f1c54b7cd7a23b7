#include "app/shell/base64.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Base64, EncodesWithPaddingAndDecodesBack) {
    struct Case {
        std::string_view bytes, text;
    };
    const Case cases[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string_view("\xff\xfe\x00", 3), "//4A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base64_encode(bytes_of(c.bytes)), c.text);
        auto decoded = base64_decode(c.text);
        ASSERT_TRUE(decoded) << c.text << ": " << decoded.error().text();
        EXPECT_EQ(*decoded, bytes_of(c.bytes));
    }
}

TEST(Base64, RefusesWhatIsNotCanonical) {
    struct Case {
        std::string_view text, reason;
    };
    const Case cases[] = {
        {"Zm8", "Invalid padding"},
        {"Zg=", "Invalid padding"},
        {"Zm9v=", "Invalid padding"},
        {"Zg===", "Invalid padding"},
        {"Zm 9v", "Invalid symbol 32, offset 2."},
        {"Zm9v\n", "Invalid symbol 10, offset 4."},
        {"Zg==Zg==", "Invalid symbol 61, offset 2."},
        {"data:image/png;base64,Zg==", "Invalid symbol 58, offset 4."},
        {"Zm9vY", "Invalid input length: 5"},
        {"Zh==", "Invalid last symbol 104, offset 1."},
        {"Zm9=", "Invalid last symbol 57, offset 2."},
    };
    for (const Case& c : cases) {
        auto decoded = base64_decode(c.text);
        ASSERT_FALSE(decoded) << c.text;
        EXPECT_EQ(decoded.error().text(), c.reason) << c.text;
    }
}

}  // namespace
}  // namespace tv
