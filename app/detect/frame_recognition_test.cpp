#include "app/detect/frame_recognition.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/capture/capture_testing.h"
#include "app/capture/window_geometry.h"
#include "app/detect/cell_features.h"
#include "app/detect/recognition_answer.h"
#include "app/detect/recognition_desk_testing.h"

namespace tv {
namespace {

using testdata::FakeClient;

class FrameRecognition : public RecognitionDesk {
  protected:
    // A client whose board is at 30, 20 with 40-pixel cells, captured.
    void SetUp() override {
        RecognitionDesk::SetUp();
        if (IsSkipped()) return;
        client_ = std::make_unique<FakeClient>(
            std::vector<std::string>{"--size", "400x420", "--board", "30,20,40"});
        ASSERT_TRUE(client_->ready());
        ASSERT_TRUE(framed(hwnd(), managed()));
        capture();
    }
    void capture() {
        Json captured = result("detect_capture_frame", {{"hwnd", hwnd()}});
        fingerprint_ = captured["fingerprint"];
        offset_ = {captured["clientOffsetX"], captured["clientOffsetY"]};
        frame_width_ = captured["frameWidth"];
        frame_height_ = captured["frameHeight"];
    }
    Json recognize(std::string fingerprint) {
        return result("detect_recognize_frame", {{"hwnd", hwnd()}, {"fingerprint", fingerprint}});
    }
    // The client's board, in frame pixels, and an answer finding it in an image cut at (x0, y0).
    BoardRect board() const { return {30 - offset_.x, 20 - offset_.y, 320, 360, 40, 40}; }
    Json found(std::int64_t x0, std::int64_t y0, std::int64_t shift = 0) const {
        return {{"boardDetected", true},
                {"left", board().left - x0 + shift},
                {"top", board().top - y0},
                {"width", 320},
                {"height", 360},
                {"cellW", 40},
                {"cellH", 40},
                {"fen", "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w"},
                {"pieces", {{{"radius", 16}}, {{"radius", 3}}}}};
    }
    std::optional<BoardRectEntry> entry() const {
        return board_rect_entry(*state_->detect.state, hwnd());
    }
    WindowHandle hwnd() const { return client_->window(); }

    std::unique_ptr<FakeClient> client_;
    std::string fingerprint_;
    ClientPoint offset_;
    std::uint32_t frame_width_ = 0, frame_height_ = 0;
};
TV_ON_BOTH_DESKS(FrameRecognition);

TEST_P(FrameRecognition, TheBoardIsFoundInTheWholeFrameThenInItsArea) {
    answer(found(0, 0));
    Json first = recognize(fingerprint_);
    EXPECT_EQ(last_image().width, frame_width_);
    EXPECT_EQ(last_image().height, frame_height_);
    EXPECT_EQ(first["board"], (Json{{"gridHeight", 40},
                                    {"gridWidth", 40},
                                    {"height", 360},
                                    {"left", 30},
                                    {"radius", 16},
                                    {"top", 20},
                                    {"width", 320}}));
    EXPECT_EQ(first["boardDetected"], true);
    EXPECT_EQ(first["fen"], found(0, 0)["fen"]);
    EXPECT_EQ(entry(), (BoardRectEntry{std::nullopt, board(), false}));
    std::string text = first["fingerprint"];
    EXPECT_EQ(text.size(), kBoardFeatureLength);
    // The next capture of the unchanged window carries the same text.
    capture();
    EXPECT_EQ(fingerprint_, text);

    // Now only the board grown by 60 pixels goes out, and the answer is read in its pixels.
    RecognitionCrop crop = recognition_crop(entry(), frame_width_, frame_height_);
    ASSERT_FALSE(crop.whole);
    answer(found(crop.x0, crop.y0));
    Json second = recognize(fingerprint_);
    EXPECT_EQ(last_image().width, crop.width);
    EXPECT_EQ(last_image().height, crop.height);
    EXPECT_EQ(std::min<std::int64_t>(board().height + 120, frame_height_ - crop.y0), crop.height);
    EXPECT_EQ(second, first);
    EXPECT_EQ(entry(), (BoardRectEntry{std::nullopt, board(), false}));

    // A move of 30 pixels waits for a second answer; then the board moves.
    answer(found(crop.x0, crop.y0, 30));
    EXPECT_EQ(recognize(fingerprint_)["board"]["left"], 30);
    EXPECT_TRUE(entry()->pending);
    answer(found(crop.x0, crop.y0, 31));
    Json moved = recognize(fingerprint_);
    EXPECT_EQ(moved["board"]["left"], 61);
    EXPECT_FALSE(entry()->pending);
    BoardRect now = board();
    now.left += 31;
    EXPECT_EQ(moved["fingerprint"],
              cell_feature_hashes(cached_frame()->pixels, frame_width_, frame_height_, now));
}

TEST_P(FrameRecognition, NoBoardRemovesAFoundEntryButNotTheUsers) {
    answer(found(0, 0));
    recognize(fingerprint_);
    ASSERT_TRUE(entry());
    answer({{"boardDetected", false},
            {"width", 7},
            {"height", 8},
            {"cellW", 9},
            {"cellH", 10},
            {"left", 11},
            {"top", 12},
            {"fen", "x"}});
    Json none = recognize(fingerprint_);
    EXPECT_EQ(none, (Json{{"board",
                           {{"gridHeight", 10},
                            {"gridWidth", 9},
                            {"height", 8},
                            {"left", 0},
                            {"radius", 0},
                            {"top", 0},
                            {"width", 7}}},
                          {"boardDetected", false},
                          {"fen", "x"},
                          {"fingerprint", nullptr}}));
    EXPECT_FALSE(entry());
    // With nothing known the whole frame went out.
    EXPECT_EQ(last_image().width, frame_width_);

    // The user's rectangle, far right of the frame: the whole frame goes out and the answer is
    // read in frame pixels; a jump waits, and no board keeps the rectangle and its pending one.
    BoardRect far{std::int64_t(frame_width_) + 60, 20, 320, 360, 40, 40};
    set_board_rect(detect(), hwnd(), far);
    answer(found(0, 0));
    Json kept = recognize(fingerprint_);
    EXPECT_EQ(last_image().width, frame_width_);
    EXPECT_EQ(kept["board"]["left"], far.left + offset_.x);
    EXPECT_EQ(entry(), (BoardRectEntry{board(), far, true}));
    answer(Json::array({1}));
    Json odd = recognize(fingerprint_);
    EXPECT_EQ(odd, (Json{{"board",
                          {{"gridHeight", 0},
                           {"gridWidth", 0},
                           {"height", 0},
                           {"left", 0},
                           {"radius", 0},
                           {"top", 0},
                           {"width", 0}}},
                         {"boardDetected", false},
                         {"fen", ""},
                         {"fingerprint", nullptr}}));
    EXPECT_EQ(entry(), (BoardRectEntry{board(), far, true}));
}

TEST_P(FrameRecognition, StaleFingerprintsAndServiceErrorsChangeNothing) {
    answer(found(0, 0));
    recognize(fingerprint_);
    std::string old = fingerprint_;
    ASSERT_EQ(client_->command("resize 380 400"), "ok");
    ASSERT_TRUE(testdata::eventually([&] {
        capture();
        return fingerprint_ != old;
    }));
    std::size_t sent = service_.requests().size();
    Reply stale = call("detect_recognize_frame", {{"hwnd", hwnd()}, {"fingerprint", old}});
    EXPECT_EQ(stale.json, "\"帧已被更新的截图覆盖，请重新采集\"");
    EXPECT_EQ(call("detect_recognize_frame", {{"hwnd", hwnd()}}).json, "\"缺少 fingerprint\"");
    EXPECT_EQ(service_.requests().size(), sent);
    service_.answer(tv::testdata::TestResponse::json(R"({"code":7,"message":"服务繁忙"})"));
    EXPECT_EQ(
        call("detect_recognize_frame", {{"hwnd", hwnd()}, {"fingerprint", fingerprint_}}).json,
        "\"服务繁忙\"");
    EXPECT_EQ(entry(), (BoardRectEntry{std::nullopt, board(), false}));
}

TEST_P(FrameRecognition, FarOffAnswersGiveClampedClientPoints) {
    constexpr std::int64_t kFar = std::int64_t(1) << 40;
    Json far = found(0, 0);
    far["left"] = kFar;
    far["top"] = -kFar;
    answer(far);
    Json board = recognize(fingerprint_)["board"];
    EXPECT_GT(board["left"].get<std::int64_t>(), std::numeric_limits<std::int32_t>::max() - 5000);
    EXPECT_LT(board["top"].get<std::int64_t>(), std::numeric_limits<std::int32_t>::min() + 5000);
}

}  // namespace
}  // namespace tv
