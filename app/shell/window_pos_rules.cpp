#include "app/shell/window_pos_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/shell/compact_json.h"
#include "app/shell/json_reader.h"

namespace tv {

namespace {

template <class Int>
Int saturating(double value) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<Int>::min())) {
        return std::numeric_limits<Int>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(value);
}

const nlohmann::json* member(const nlohmann::json& doc, const char* key) {
    if (!doc.is_object()) return nullptr;
    auto it = doc.find(key);
    return it == doc.end() ? nullptr : &*it;
}

// An integer that fits 64 signed bits; larger unsigned values count as absent.
std::optional<std::int64_t> signed_integer(const nlohmann::json& doc, const char* key) {
    const nlohmann::json* value = member(doc, key);
    if (!value || !value->is_number_integer()) return std::nullopt;
    if (value->is_number_unsigned()) {
        auto u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(u);
    }
    return value->get<std::int64_t>();
}

std::int64_t overlap(std::int64_t a_start, std::int64_t a_length, std::int64_t b_start,
                     std::int64_t b_length) {
    return std::min(a_start + a_length, b_start + b_length) - std::max(a_start, b_start);
}

}  // namespace

std::uint32_t saturating_u32(double value) {
    return saturating<std::uint32_t>(value);
}
std::int32_t saturating_i32(double value) {
    return saturating<std::int32_t>(value);
}

double usable_scale(std::optional<double> scale) {
    return scale && std::isfinite(*scale) && *scale > 0 ? *scale : 1.0;
}

bool is_float_mode(const nlohmann::json& doc) {
    const nlohmann::json* value = member(doc, "floatMode");
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<std::uint64_t> non_negative_integer(const nlohmann::json& doc, const char* key) {
    const nlohmann::json* value = member(doc, key);
    if (!value || !value->is_number_integer()) return std::nullopt;
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    auto v = value->get<std::int64_t>();
    if (v < 0) return std::nullopt;
    return static_cast<std::uint64_t>(v);
}

StartSize start_size(const nlohmann::json& doc, double scale, LogicalSize normal_layout) {
    if (!is_float_mode(doc)) return {false, std::nullopt, normal_layout};
    auto float_w = non_negative_integer(doc, "floatW");
    auto float_h = non_negative_integer(doc, "floatH");
    if (!float_w || !float_h) return {true, std::nullopt, kFloatDefaultSize};
    double width =
        std::clamp(static_cast<double>(*float_w) / scale, kFloatMinWidth, kFloatMaxWidth) * scale;
    double min_height = kFloatMinHeight * scale;
    double max_height = (width / scale * kBoardAspect + 130) * scale;
    double height = std::clamp(static_cast<double>(*float_h), min_height, max_height);
    return {true, PhysicalSize{saturating_u32(width), saturating_u32(height)}, {}};
}

std::optional<PhysicalPoint> saved_position(const nlohmann::json& doc) {
    auto x = signed_integer(doc, "x");
    auto y = signed_integer(doc, "y");
    if (!x || !y) return std::nullopt;
    // Taken as 32-bit values as they are; an absurd result fails the visibility check.
    return PhysicalPoint{static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y)};
}

bool window_visible(const ScreenRect& window, std::span<const ScreenRect> monitors) {
    constexpr std::int64_t kMinOverlap = 120;
    return std::any_of(monitors.begin(), monitors.end(), [&](const ScreenRect& monitor) {
        return overlap(window.origin.x, window.size.width, monitor.origin.x, monitor.size.width) >=
                   kMinOverlap &&
               overlap(window.origin.y, window.size.height, monitor.origin.y,
                       monitor.size.height) >= kMinOverlap;
    });
}

PhysicalPoint centred_position(const ScreenRect& monitor, PhysicalSize window) {
    auto offset = [](std::uint32_t outer, std::uint32_t inner) {
        return (static_cast<std::int64_t>(outer) - static_cast<std::int64_t>(inner)) / 2;
    };
    std::int64_t dx = offset(monitor.size.width, window.width);
    std::int64_t dy = offset(monitor.size.height, window.height);
    auto place = [](std::int32_t start, std::int64_t d) {
        return d < 1 ? start : saturating_i32(static_cast<double>(start + d));
    };
    return {place(monitor.origin.x, dx), place(monitor.origin.y, dy)};
}

nlohmann::json window_pos_document(nlohmann::json doc, std::optional<PhysicalPoint> last_position,
                                   std::optional<PhysicalSize> float_size) {
    if (!doc.is_object()) doc = nlohmann::json::object();
    if (last_position) {
        doc["x"] = last_position->x;
        doc["y"] = last_position->y;
    }
    if (float_size) {
        doc["floatW"] = float_size->width;
        doc["floatH"] = float_size->height;
    }
    return doc;
}

std::string window_pos_text(const nlohmann::json& doc) {
    return compact_json(doc);
}

nlohmann::json parse_window_pos(const std::string& text) {
    auto doc = parse_json(text);
    return doc && doc->is_object() ? *doc : nlohmann::json();
}

}  // namespace tv
