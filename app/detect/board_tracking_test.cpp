#include "app/detect/board_tracking.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tv {
namespace {

BoardRect at(std::int64_t left, std::int64_t top, std::int64_t cell = 40,
             std::int64_t width = 320) {
    return {left, top, width, 360, cell, cell};
}

struct Step {
    BoardRect found;
    BoardRect reported;
    std::optional<BoardRect> pending;
    BoardRect kept;
};

// Recognitions one after another, each answer's rectangle in frame pixels.
void follow(const char* name, std::optional<BoardRectEntry> entry, bool manual,
            const std::vector<Step>& steps) {
    SCOPED_TRACE(name);
    for (std::size_t n = 0; n < steps.size(); ++n) {
        const Step& step = steps[n];
        TrackedBoard tracked = track_board(entry, step.found);
        EXPECT_EQ(tracked.in_use, step.reported) << "answer " << n;
        EXPECT_EQ(tracked.entry, (BoardRectEntry{step.pending, step.kept, manual}))
            << "answer " << n;
        entry = tracked.entry;
    }
}

TEST(BoardTracking, AnswerSequences) {
    BoardRect home = at(100, 80);
    follow("a first find is stored and used", std::nullopt, false,
           {{home, home, std::nullopt, home}});
    BoardRectEntry known{std::nullopt, home, false};
    follow("a 30-pixel move waits for a second answer", known, false,
           {{at(130, 80), home, at(130, 80), home},
            {at(131, 79, 41), at(131, 79, 41), std::nullopt, at(131, 79, 41)}});
    follow("a second answer elsewhere replaces the pending one", known, false,
           {{at(130, 80), home, at(130, 80), home},
            {at(160, 80), home, at(160, 80), home},
            {at(162, 80), home, at(162, 80), home},
            {at(161, 81), at(161, 81), std::nullopt, at(161, 81)}});
    follow("12 pixels is never followed and drops a pending rectangle", known, false,
           {{at(130, 80), home, at(130, 80), home},
            {at(112, 68), home, std::nullopt, home},
            {at(88, 92), home, std::nullopt, home}});
    follow("13 pixels is a jump", known, false,
           {{at(113, 80), home, at(113, 80), home}, {at(100, 67), home, at(100, 67), home}});
    follow("a cell change of 4 is not, of 5 is", known, false,
           {{at(100, 80, 44), home, std::nullopt, home},
            {at(100, 80, 36), home, std::nullopt, home},
            {at(100, 80, 45), home, at(100, 80, 45), home},
            {at(100, 80, 46), at(100, 80, 46), std::nullopt, at(100, 80, 46)}});
    follow("width and height are not compared", known, false,
           {{at(100, 80, 40, 900), home, std::nullopt, home}});
    BoardRectEntry manual{std::nullopt, home, true};
    follow("a confirmed move of a manual rectangle stays manual", manual, true,
           {{at(200, 80), home, at(200, 80), home},
            {at(200, 80), at(200, 80), std::nullopt, at(200, 80)}});
}

TEST(BoardTracking, FarOffNumbersCountAsJumps) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    BoardRectEntry known{std::nullopt, at(kMin, 0), false};
    TrackedBoard tracked = track_board(known, at(kMax, 0));
    EXPECT_EQ(tracked.in_use, at(kMin, 0));
    EXPECT_EQ(tracked.entry.pending, at(kMax, 0));
    tracked = track_board(tracked.entry, at(kMax - 1, 0));
    EXPECT_EQ(tracked.in_use, at(kMax - 1, 0));
}

}  // namespace
}  // namespace tv
