#include "app/shell/float_mode.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "app/shell/log.h"

namespace tv {

namespace {

nlohmann::json finite_or_null(double value) {
    return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

std::optional<double> finite_number(const nlohmann::json& doc, const char* key) {
    if (!doc.is_object()) return std::nullopt;
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number()) return std::nullopt;
    double value = it->get<double>();
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

bool boolean_or(const nlohmann::json& doc, const char* key, bool fallback) {
    if (!doc.is_object()) return fallback;
    auto it = doc.find(key);
    return it != doc.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

nlohmann::json number_or_null(std::optional<double> value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

FloatFrameState& float_frame_state() {
    static FloatFrameState state;
    return state;
}

void record_float_mode(nlohmann::json& doc, bool float_mode, bool board_visible,
                       std::optional<LogicalSize> normal_size) {
    bool was_floating = is_float_mode(doc);
    if (!doc.is_object()) doc = nlohmann::json::object();
    doc["floatMode"] = float_mode;
    doc["floatBoardVisible"] = board_visible;
    if (float_mode && !was_floating && normal_size) {
        doc["prevW"] = finite_or_null(normal_size->width);
        doc["prevH"] = finite_or_null(normal_size->height);
    }
}

void set_float_mode(WindowPosStore& store, FloatFrameState& frame, ShellWindow* window,
                    bool float_mode, bool board_visible, double chrome_height) {
    // The window is asked before the document is locked: its answer comes from the event loop,
    // which may itself be waiting for that lock.
    std::optional<LogicalSize> size;
    if (float_mode && window) {
        if (auto inner = window->inner_size()) {
            auto scale = window->scale_factor();
            double s = usable_scale(scale ? std::optional(*scale) : std::nullopt);
            size = LogicalSize{inner->width / s, inner->height / s};
        }
    }
    store.update_document(
        [&](nlohmann::json& doc) { record_float_mode(doc, float_mode, board_visible, size); });
    frame.float_mode = float_mode;
    frame.aspect_lock = float_mode && board_visible;
    frame.chrome_height = chrome_height;
    if (frame.on_change) frame.on_change();
    store.schedule_save();
}

nlohmann::json window_state_json(const nlohmann::json& doc) {
    return {
        {"floatMode", boolean_or(doc, "floatMode", false)},
        {"floatBoardVisible", boolean_or(doc, "floatBoardVisible", true)},
        {"prevWidth", number_or_null(finite_number(doc, "prevW"))},
        {"prevHeight", number_or_null(finite_number(doc, "prevH"))},
    };
}

std::optional<double> saved_float_width(const nlohmann::json& doc, std::optional<double> scale) {
    auto width = non_negative_integer(doc, "floatW");
    if (!width || !scale || !std::isfinite(*scale) || *scale <= 0) return std::nullopt;
    return std::clamp(static_cast<double>(*width) / *scale, kFloatMinWidth, kFloatMaxWidth);
}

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
