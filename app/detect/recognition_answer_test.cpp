#include "app/detect/recognition_answer.h"

#include <gtest/gtest.h>

#include <limits>

namespace tv {
namespace {

TEST(RecognitionAnswer, ReadLeniently) {
    struct Case {
        const char* answer;
        bool detected;
        BoardRect board;
        std::string fen;
        std::int64_t radius;
    } cases[] = {
        {R"({"boardDetected":true,"left":10,"top":20,"width":320,"height":360,"cellW":40,
             "cellH":41,"fen":"9/9 w","pieces":[{"radius":17},{"radius":3}]})",
         true,
         {10, 20, 320, 360, 40, 41},
         "9/9 w",
         17},
        {"[1,2]", false, {}, "", 0},
        {"null", false, {}, "", 0},
        {R"("board")", false, {}, "", 0},
        {R"({"boardDetected":"true","left":5})", false, {5, 0, 0, 0, 0, 0}, "", 0},
        {R"({"boardDetected":1,"fen":5})", false, {}, "", 0},
        {R"({"boardDetected":true,"left":1.5,"top":"3","width":-4,"cellW":9223372036854775808})",
         true,
         {0, 0, -4, 0, 0, 0},
         "",
         0},
        {R"({"pieces":[]})", false, {}, "", 0},
        {R"({"pieces":[{"x":1},{"radius":9}]})", false, {}, "", 0},
        {R"({"pieces":[{"radius":1.5}]})", false, {}, "", 0},
        {R"({"pieces":[7,{"radius":9}]})", false, {}, "", 0},
        {R"({"pieces":{"radius":9}})", false, {}, "", 0},
        {R"({"pieces":[{"radius":-2}]})", false, {}, "", -2},
    };
    for (const auto& c : cases) {
        RecognitionAnswer read = read_recognition_answer(Json::parse(c.answer));
        EXPECT_EQ(read.detected, c.detected) << c.answer;
        EXPECT_EQ(read.board, c.board) << c.answer;
        EXPECT_EQ(read.fen, c.fen) << c.answer;
        EXPECT_EQ(read.radius, c.radius) << c.answer;
    }
}

TEST(RecognitionCrop, TheBoardWithItsMarginCutAtTheFrame) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    auto entry = [](BoardRect rect) { return BoardRectEntry{std::nullopt, rect, false}; };
    struct Case {
        const char* name;
        std::optional<BoardRectEntry> entry;
        RecognitionCrop crop;
    } cases[] = {
        {"no board", std::nullopt, {0, 0, 1920, 1080, true}},
        {"inside", entry({300, 200, 480, 540, 60, 60}), {240, 140, 600, 660, false}},
        {"cut at the right and bottom",
         entry({1700, 900, 480, 540, 60, 60}),
         {1640, 840, 280, 240, false}},
        // The crop starts at the frame's edge but keeps the grown size.
        {"left of the frame", entry({-100, 200, 480, 540, 60, 60}), {0, 140, 600, 660, false}},
        {"above the frame", entry({300, 30, 480, 540, 60, 60}), {240, 0, 600, 660, false}},
        {"wholly above the frame", entry({300, -800, 480, 540, 60, 60}), {240, 0, 600, 660, false}},
        {"left - 60 at the width", entry({1980, 200, 480, 540, 60, 60}), {0, 0, 1920, 1080, true}},
        {"top - 60 past the height",
         entry({300, 1200, 480, 540, 60, 60}),
         {0, 0, 1920, 1080, true}},
        {"negative size", entry({300, 200, -200, 540, 60, 60}), {0, 0, 1920, 1080, true}},
        {"far off", entry({kMax, kMax, kMax, kMax, 1, 1}), {0, 0, 1920, 1080, true}},
        {"huge", entry({-kMax, -kMax, kMax, kMax, 1, 1}), {0, 0, 1920, 1080, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recognition_crop(c.entry, 1920, 1080), c.crop) << c.name;
    }
}

}  // namespace
}  // namespace tv
