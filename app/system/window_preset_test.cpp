#include "app/system/window_preset.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/shell/crash_log.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

// The two presets of the built-in configuration, as its table of window entries gives them.
TEST(WindowPreset, TheBuiltinPresetsAreThoseOfTheTable) {
    const auto windows = builtin_config().windows;
    EXPECT_EQ(main_window_config(windows, false), (WindowPreset{840, 668, 500, 668, 924, 668}));
    EXPECT_EQ(main_window_config(windows, true), (WindowPreset{916, 668, 500, 668, 1000, 668}));
}

WindowEntry preset(std::string label, double width, double max_width) {
    WindowEntry entry;
    entry.label = std::move(label);
    entry.width = width;
    entry.height = 668;
    entry.min_width = 500;
    entry.min_height = 668;
    entry.max_width = max_width;
    entry.max_height = 668;
    return entry;
}

TEST(WindowPreset, PresetsAreFoundByLabel) {
    const std::vector<WindowEntry> windows = {preset("main", 840, 924),
                                              preset("main-jieqi", 916, 1000)};
    EXPECT_EQ(main_window_config(windows, true), (WindowPreset{916, 668, 500, 668, 1000, 668}));
    EXPECT_EQ(main_window_config(windows, false), (WindowPreset{840, 668, 500, 668, 924, 668}));

    auto missing = find_main_window_preset({windows.begin(), 1}, true);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text(),
              "builtin_config.cpp 的 app.windows 缺少 label=main-jieqi 窗口配置");

    struct Case {
        std::optional<double> WindowEntry::*limit;
        const char* message;
    };
    const Case cases[] = {{&WindowEntry::min_width, "主窗口配置缺少 minWidth"},
                          {&WindowEntry::min_height, "主窗口配置缺少 minHeight"},
                          {&WindowEntry::max_width, "主窗口配置缺少 maxWidth"},
                          {&WindowEntry::max_height, "主窗口配置缺少 maxHeight"}};
    for (const Case& c : cases) {
        std::vector<WindowEntry> broken = windows;
        broken[0].*c.limit = std::nullopt;
        auto found = find_main_window_preset(broken, false);
        ASSERT_FALSE(found);
        EXPECT_EQ(found.error().text(), c.message);
    }
}

TEST(WindowPresetDeathTest, AMissingPresetStopsTheProgramWithItsText) {
    const std::vector<WindowEntry> windows = {preset("main", 840, 924)};
    TempFolder logs;
    EXPECT_DEATH(
        {
            install_crash_hook(logs.path());
            main_window_config(windows, true);
        },
        "PANIC: builtin_config.cpp 的 app.windows 缺少 label=main-jieqi 窗口配置");
    EXPECT_NE(read_file(logs.path() / "crash.log").find("PANIC: builtin_config.cpp"),
              std::string::npos);
    std::vector<WindowEntry> broken = windows;
    broken[0].max_height = std::nullopt;
    EXPECT_DEATH(main_window_config(broken, false), "主窗口配置缺少 maxHeight");
}

}  // namespace
}  // namespace tv
