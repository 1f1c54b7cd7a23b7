#include "app/config/builtin_config.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace tv {
namespace {

TEST(BuiltinConfig, Identity) {
    BuiltinConfig config = build_app_context();
    EXPECT_EQ(config.identifier, "com.tolvane.jieqi.desktop");
    EXPECT_EQ(config.product_name, "Tolvane揭棋");
    EXPECT_EQ(config.version, "1.1.0");
    EXPECT_EQ(config.semantic_version, (SemanticVersion{1, 1, 0, "", ""}));
    EXPECT_EQ(config.package_description, "Tolvane象棋");
    EXPECT_EQ(config.package_author, "tolvane");
    EXPECT_EQ(config.package_name, "tolvane-chess-desktop");
    EXPECT_EQ(config.deep_link.desktop_schemes, std::vector<std::string>{"tolvane-jieqi"});
    EXPECT_TRUE(config.deep_link.mobile.empty());
    EXPECT_FALSE(config.security.content_security_policy);
    EXPECT_EQ(config.icons.size(), 6u);
    EXPECT_EQ(config.icons.back(), "icons/icon.ico");
}

TEST(BuiltinConfig, TwoSizePresetsThatDifferOnlyInWidth) {
    BuiltinConfig config = builtin_config();
    ASSERT_EQ(config.windows.size(), 2u);
    EXPECT_EQ(config.windows[0].label, "main");
    EXPECT_EQ(config.windows[1].label, "main-jieqi");

    const WindowEntry* normal = find_window_entry(config, "main");
    const WindowEntry* jieqi = find_window_entry(config, "main-jieqi");
    ASSERT_TRUE(normal && jieqi);
    struct Expect {
        const WindowEntry* entry;
        double width, max_width;
    };
    for (auto [entry, width, max_width] : {Expect{normal, 840, 924}, Expect{jieqi, 916, 1000}}) {
        SCOPED_TRACE(entry->label);
        EXPECT_EQ(entry->page, "index.html");
        EXPECT_EQ(entry->width, width);
        EXPECT_EQ(entry->height, 668);
        EXPECT_EQ(entry->min_width, 500);
        EXPECT_EQ(entry->min_height, 668);
        EXPECT_EQ(entry->max_width, max_width);
        EXPECT_EQ(entry->max_height, 668);
        EXPECT_FALSE(entry->create);
        EXPECT_FALSE(entry->x || entry->y || entry->title);
    }
    EXPECT_EQ(find_window_entry(config, "float"), nullptr);
}

// Caps the address space a little above what the process maps now, far below a new 8 MiB stack.
void cap_address_space() {
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit cap{};
    getrlimit(RLIMIT_AS, &cap);
    cap.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + (1u << 20);
    setrlimit(RLIMIT_AS, &cap);
}

TEST(BuiltinConfigDeathTest, AThreadThatCannotStartEndsStartUpWithItsText) {
    EXPECT_DEATH(
        {
            cap_address_space();
            build_app_context();
        },
        "unable to create thread with 8MiB stack: ");
}

TEST(SemanticVersion, Parse) {
    EXPECT_EQ(parse_semantic_version("1.1.0"), (SemanticVersion{1, 1, 0, "", ""}));
    EXPECT_EQ(parse_semantic_version("2.10.3-rc.1+b7"), (SemanticVersion{2, 10, 3, "rc.1", "b7"}));
    for (const char* bad : {"", "1.1", "1.1.0.3", "01.1.0", "1.x.0", "1.1.0-", "1..0", "1.1.0+"}) {
        EXPECT_FALSE(parse_semantic_version(bad)) << bad;
    }
}

}  // namespace
}  // namespace tv
