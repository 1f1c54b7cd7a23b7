#include "app/system/window_preset.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/shell/log.h"

namespace tv {

Result<WindowPreset> find_main_window_preset(std::span<const WindowEntry> windows, bool jieqi) {
    std::string label = jieqi ? "main-jieqi" : "main";
    auto entry = std::find_if(windows.begin(), windows.end(),
                              [&](const WindowEntry& e) { return e.label == label; });
    if (entry == windows.end()) {
        return AppError::internal("builtin_config.cpp 的 app.windows 缺少 label=" + label +
                                  " 窗口配置");
    }
    const std::pair<const std::optional<double>&, const char*> limits[] = {
        {entry->min_width, "minWidth"},
        {entry->min_height, "minHeight"},
        {entry->max_width, "maxWidth"},
        {entry->max_height, "maxHeight"},
    };
    for (const auto& [value, name] : limits) {
        if (!value) return AppError::internal(std::string("主窗口配置缺少 ") + name);
    }
    return WindowPreset{entry->width,       entry->height,     *entry->min_width,
                        *entry->min_height, *entry->max_width, *entry->max_height};
}

WindowPreset main_window_config(std::span<const WindowEntry> windows, bool jieqi) {
    auto preset = find_main_window_preset(windows, jieqi);
    if (!preset) {
        // A fatal error that carries its text to the crash log (or, before its hook, to stderr).
        log_error(preset.error().text());
        try {
            throw std::runtime_error(preset.error().text());
        } catch (...) {
            std::terminate();
        }
    }
    return *preset;
}

}  // namespace tv
