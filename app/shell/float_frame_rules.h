// The float window's frame rules: which border a point is on, which borders resize in which mode,
// and how a dragged rectangle keeps the board's shape under the interface's chrome.
#pragma once

#include <cstdint>
#include <optional>

namespace tv {

enum class FrameEdge { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// A window's client rectangle in physical screen pixels.
struct FrameRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const FrameRect&) const = default;
};

// The border under a point of a width × height client area whose borders are `border` pixels
// thick (corners take twice that along each side); none inside.
std::optional<FrameEdge> frame_edge_at(int x, int y, int width, int height, int border);

// Outside float mode the top and bottom borders belong to the content below: the height stays
// put. Corners and the side borders resize in both modes.
bool edge_resizes(FrameEdge edge, bool float_mode);

// The rectangle `dragged` proposes, from `start` with the dragged edge moved by (dx, dy).
FrameRect dragged_rect(FrameRect start, FrameEdge edge, std::int32_t dx, std::int32_t dy);

// With the board shown in float mode: the client height is 1.1 × the client width plus the chrome
// (logical pixels × dpi / 96). Dragging the top or bottom edge makes the width follow the height,
// within the float width limits; any other edge makes the height follow the width. The edge
// opposite the dragged one stays put. None when the proposed width is not positive.
std::optional<FrameRect> aspect_locked_rect(FrameEdge edge, FrameRect proposed, double dpi,
                                            double chrome_height);

}  // namespace tv
