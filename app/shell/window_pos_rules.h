// The rules that bring the main window back to its saved place and size, and the form of the
// "window-pos.json" document. Plain functions over plain data: no window, no file, no lock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

namespace tv {

struct PhysicalPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const PhysicalPoint&) const = default;
};

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PhysicalSize&) const = default;
};

struct LogicalSize {
    double width = 0;
    double height = 0;
    bool operator==(const LogicalSize&) const = default;
};

// A window's outer rectangle or a monitor's, in physical screen pixels.
struct ScreenRect {
    PhysicalPoint origin;
    PhysicalSize size;
    bool operator==(const ScreenRect&) const = default;
};

// Float-window limits in logical pixels, and the board's height over its width.
inline constexpr double kFloatMinWidth = 280;
inline constexpr double kFloatMaxWidth = 500;
inline constexpr double kFloatMinHeight = 64;
inline constexpr double kBoardAspect = 1.1;
// The window that is floating but has no saved float size opens at this logical size.
inline constexpr LogicalSize kFloatDefaultSize{400, 536};

// Truncates toward zero and saturates; a value that is not a number gives 0.
std::uint32_t saturating_u32(double value);
std::int32_t saturating_i32(double value);

// A scale factor that can be divided by: anything but a finite positive value counts as 1.
double usable_scale(std::optional<double> scale);

// The stored document is a JSON object, or null when there was no readable file.
bool is_float_mode(const nlohmann::json& doc);
// The entry `key` when it holds an integer of at least 0.
std::optional<std::uint64_t> non_negative_integer(const nlohmann::json& doc, const char* key);

// How the window is sized at start: floating windows are resizable with a minimum of
// 280 × 64 logical pixels; their saved float size, when there is one, is physical.
struct StartSize {
    bool floating = false;
    std::optional<PhysicalSize> physical;
    LogicalSize logical;
    bool operator==(const StartSize&) const = default;
};
StartSize start_size(const nlohmann::json& doc, double scale, LogicalSize normal_layout);

// The saved outer top-left corner when "x" and "y" both hold integers that fit 64 bits.
std::optional<PhysicalPoint> saved_position(const nlohmann::json& doc);

// Whether at least 120 × 120 pixels of the window lie on one monitor.
bool window_visible(const ScreenRect& window, std::span<const ScreenRect> monitors);

// The outer position that centres a window of this size on the monitor, never left of or above it.
PhysicalPoint centred_position(const ScreenRect& monitor, PhysicalSize window);

// The document to write: the stored one (null counts as an empty object) with the last position
// and the float size set when they are known.
nlohmann::json window_pos_document(nlohmann::json doc, std::optional<PhysicalPoint> last_position,
                                   std::optional<PhysicalSize> float_size);

// Compact JSON with the keys in ascending order.
std::string window_pos_text(const nlohmann::json& doc);

// The parsed file when it holds a JSON object within the reader's nesting limit, else null.
nlohmann::json parse_window_pos(const std::string& text);

}  // namespace tv
