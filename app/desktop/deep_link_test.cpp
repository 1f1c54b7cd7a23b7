#include "app/desktop/deep_link.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(DeepLink, ExecArgumentsAreQuotedAndEscaped) {
    struct Case {
        const char* arg;
        const char* quoted;
    };
    const Case cases[] = {
        {"/opt/tolvane/app", R"("/opt/tolvane/app")"},
        {"/opt/my app/a", R"("/opt/my app/a")"},
        {"/a\"b", R"("/a\\"b")"},
        {"/a$b`c", R"("/a\\$b\\`c")"},
        {"/a\\b", R"("/a\\\\b")"},
        {"/100%/a", R"("/100%%/a")"},
    };
    for (const auto& c : cases) EXPECT_EQ(desktop_exec_quote(c.arg), c.quoted) << c.arg;
}

TEST(DeepLink, EntryNamesTheSchemesAndTakesTheAddress) {
    EXPECT_EQ(
        deep_link_desktop_entry("/opt/app/tolvane_chess_desktop", "Tolvane揭棋", {"tolvane-jieqi"}),
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Tolvane揭棋\n"
        "Exec=\"/opt/app/tolvane_chess_desktop\" %u\n"
        "Terminal=false\n"
        "NoDisplay=true\n"
        "MimeType=x-scheme-handler/tolvane-jieqi;\n");
}

}  // namespace
}  // namespace tv
