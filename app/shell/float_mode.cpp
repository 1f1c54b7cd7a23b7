#include "app/shell/float_mode.h"

#include <algorithm>
#include <cmath>
#include <string>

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

std::optional<double> float_width(const nlohmann::json& doc, std::optional<double> scale) {
    auto width = non_negative_integer(doc, "floatW");
    if (!width || !scale || !std::isfinite(*scale) || *scale <= 0) return std::nullopt;
    return std::clamp(static_cast<double>(*width) / *scale, kFloatMinWidth, kFloatMaxWidth);
}

}  // namespace tv
