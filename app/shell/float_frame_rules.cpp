#include "app/shell/float_frame_rules.h"

#include <algorithm>

#include "app/shell/window_pos_rules.h"

namespace tv {

namespace {

constexpr double kReferenceDpi = 96;

bool moves_left(FrameEdge e) {
    return e == FrameEdge::Left || e == FrameEdge::TopLeft || e == FrameEdge::BottomLeft;
}
bool moves_right(FrameEdge e) {
    return e == FrameEdge::Right || e == FrameEdge::TopRight || e == FrameEdge::BottomRight;
}
bool moves_top(FrameEdge e) {
    return e == FrameEdge::Top || e == FrameEdge::TopLeft || e == FrameEdge::TopRight;
}
bool moves_bottom(FrameEdge e) {
    return e == FrameEdge::Bottom || e == FrameEdge::BottomLeft || e == FrameEdge::BottomRight;
}

}  // namespace

std::optional<FrameEdge> frame_edge_at(int x, int y, int width, int height, int border) {
    int corner = 2 * border;
    bool left = x < border, right = x >= width - border;
    bool top = y < border, bottom = y >= height - border;
    bool near_left = x < corner, near_right = x >= width - corner;
    bool near_top = y < corner, near_bottom = y >= height - corner;
    if ((top && near_left) || (left && near_top)) return FrameEdge::TopLeft;
    if ((top && near_right) || (right && near_top)) return FrameEdge::TopRight;
    if ((bottom && near_left) || (left && near_bottom)) return FrameEdge::BottomLeft;
    if ((bottom && near_right) || (right && near_bottom)) return FrameEdge::BottomRight;
    if (left) return FrameEdge::Left;
    if (right) return FrameEdge::Right;
    if (top) return FrameEdge::Top;
    if (bottom) return FrameEdge::Bottom;
    return std::nullopt;
}

bool edge_resizes(FrameEdge edge, bool float_mode) {
    return float_mode || (edge != FrameEdge::Top && edge != FrameEdge::Bottom);
}

FrameRect dragged_rect(FrameRect start, FrameEdge edge, std::int32_t dx, std::int32_t dy) {
    if (moves_left(edge)) start.left += dx;
    if (moves_right(edge)) start.right += dx;
    if (moves_top(edge)) start.top += dy;
    if (moves_bottom(edge)) start.bottom += dy;
    return start;
}

std::optional<FrameRect> aspect_locked_rect(FrameEdge edge, FrameRect proposed, double dpi,
                                            double chrome_height) {
    double chrome = chrome_height * dpi / kReferenceDpi;
    FrameRect rect = proposed;
    if (edge == FrameEdge::Top || edge == FrameEdge::Bottom) {
        std::int32_t min_width = saturating_i32(kFloatMinWidth * dpi / kReferenceDpi);
        std::int32_t max_width = saturating_i32(kFloatMaxWidth * dpi / kReferenceDpi);
        double client_height = static_cast<double>(proposed.bottom) - proposed.top;
        std::int32_t width = std::clamp(saturating_i32((client_height - chrome) / kBoardAspect),
                                        min_width, max_width);
        std::int32_t height = saturating_i32(width * kBoardAspect + chrome);
        rect.right = saturating_i32(static_cast<double>(rect.left) + width);
        if (edge == FrameEdge::Top) {
            rect.top = saturating_i32(static_cast<double>(rect.bottom) - height);
        } else {
            rect.bottom = saturating_i32(static_cast<double>(rect.top) + height);
        }
        return rect;
    }
    double client_width = static_cast<double>(proposed.right) - proposed.left;
    if (client_width <= 0) return std::nullopt;
    std::int32_t height = saturating_i32(chrome + client_width * kBoardAspect);
    if (moves_top(edge)) {
        rect.top = saturating_i32(static_cast<double>(rect.bottom) - height);
    } else {
        rect.bottom = saturating_i32(static_cast<double>(rect.top) + height);
    }
    return rect;
}

}  // namespace tv
