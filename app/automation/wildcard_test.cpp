#include "app/automation/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

TEST(WildcardMatch, MatchesWholeTitles) {
    struct Case {
        std::string_view text, pattern;
        bool match;
    };
    const Case cases[] = {
        {"abc", "a*c", true},
        {"ac", "a*c", true},
        {"abc", "a?c", true},
        {"abbc", "a?c", false},
        {"abc", "ab", false},
        {"abc", "*", true},
        {"", "*", true},
        {"", "", true},
        {"abc", "", false},
        {"ABC", "abc", false},
        {"a*c", "a*c", true},
        {"ac", "A?C", false},
        {"ABC", "A?C", true},
        {"AC", "A?C", false},
        {"ABBC", "A?C", false},
        {"abcbc", "*bc", true},
        {"abcbd", "*bc", false},
        {"aXbYc", "a*b*c", true},
        {"ab", "a**b", true},
        {"a", "a*", true},
        {"abc", "a*?", true},
        {"a", "?*?", false},
        // One character each, whatever its UTF-8 length.
        {"象棋", "??", true},
        {"象棋", "?", false},
        {"揭棋 对局 1", "揭棋*1", true},
        {"\xff", "?", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wildcard_match(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
    }
}

TEST(WildcardMatch, ManyStarsAgainstALongTitleAnswerAtOnce) {
    // Backtracking through every split would try on the order of 2000^30 ways.
    std::string text(2000, 'a');
    std::string pattern;
    for (int i = 0; i < 30; ++i) pattern += "*a";
    EXPECT_TRUE(wildcard_match(text, pattern));
    EXPECT_FALSE(wildcard_match(text, pattern + "b"));
}

}  // namespace
}  // namespace tv
