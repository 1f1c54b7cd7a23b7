#include "app/detect/board_tracking.h"

#include "app/detect/saturating.h"

namespace tv {

namespace {

bool within(const BoardRect& a, const BoardRect& b, std::int64_t place, std::int64_t cell) {
    return sat_distance(a.left, b.left) <= place && sat_distance(a.top, b.top) <= place &&
           sat_distance(a.cellW, b.cellW) <= cell && sat_distance(a.cellH, b.cellH) <= cell;
}

}  // namespace

TrackedBoard track_board(const std::optional<BoardRectEntry>& entry, const BoardRect& found) {
    if (!entry) return {{std::nullopt, found, false}, found};
    const BoardRect& rect = entry->rect;
    if (within(found, rect, kPlaceJump, kCellJump)) {
        return {{std::nullopt, rect, entry->manual}, rect};
    }
    if (entry->pending && within(found, *entry->pending, kConfirmTolerance, kConfirmTolerance)) {
        return {{std::nullopt, found, entry->manual}, found};
    }
    return {{found, rect, entry->manual}, rect};
}

}  // namespace tv
