#include <gtest/gtest.h>

#include "app/capture/capture_testing.h"
#include "app/capture/window_geometry.h"
#include "app/detect/recognition_desk_testing.h"
#include "app/shell/base64.h"

namespace tv {
namespace {

using testdata::FakeClient;

class BoardPickerCommands : public RecognitionDesk {
  protected:
    bool nothing_stored() {
        bool no_frame = detect().latest_frame.read(
            [](const std::optional<CachedFrame>& cached) { return !cached; });
        bool no_rects = detect().board_rects.read(
            [](const std::map<WindowHandle, BoardRectEntry>& rects) { return rects.empty(); });
        return no_frame && no_rects;
    }
    TempFolder folder_;
};
TV_ON_BOTH_DESKS(BoardPickerCommands);

// The mean of each channel of the w × h area at (x, y) of an image `width` wide with `channels`
// bytes per pixel.
std::array<double, 3> mean(const std::vector<std::uint8_t>& image, std::uint32_t width,
                           int channels, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                           std::uint32_t h) {
    std::array<double, 3> sums{};
    for (std::uint32_t row = y; row < y + h; ++row) {
        for (std::uint32_t column = x; column < x + w; ++column) {
            for (int k = 0; k < 3; ++k) sums[k] += image[(row * width + column) * channels + k];
        }
    }
    for (double& sum : sums) sum /= double(w) * h;
    return sums;
}

TEST_P(BoardPickerCommands, CandidatesComeBackWithTheirThumbnails) {
    FakeClient client({"--size", "400x420", "--board", "30,20,40", "--background", "c08040"});
    ASSERT_TRUE(client.ready());
    ASSERT_TRUE(framed(client.window(), managed()));
    auto origin = client_offset_in_frame(client.window(), 0, 0);
    ASSERT_TRUE(origin);
    // The board in frame pixels, with a margin of (40 + 40) / 4 = 20.
    std::int64_t left = 30 - origin->x, top = 20 - origin->y;
    answer({{"boards",
             {{{"left", left}, {"top", top}, {"width", 320}, {"height", 360}, {"score", 0.9}},
              5,
              "board"}}});
    Json picked = result("detect_board_picker",
                         {{"hwnd", client.window()}, {"options", {{"mode", "jieqi"}}}});
    ASSERT_EQ(picked["boards"].size(), 3u);
    EXPECT_EQ(picked["boards"][1], 5);
    EXPECT_EQ(picked["boards"][2], "board");
    Json candidate = picked["boards"][0];
    EXPECT_EQ(candidate["score"], 0.9);
    EXPECT_EQ(candidate["left"], left);
    auto bytes = base64_decode(candidate["thumb"].get<std::string>());
    ASSERT_TRUE(bytes);
    auto thumb = testdata::decode_jpeg(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    EXPECT_EQ(thumb.width, 360u);
    EXPECT_EQ(thumb.height, 400u);
    auto dump = dumped_picture(client, folder_);
    auto expected = mean(dump, 400, 4, 10, 0, 360, 400);
    auto got = mean(thumb.rgb, thumb.width, thumb.components, 0, 0, 360, 400);
    // JPEG at quality 70 halves the colour resolution: sharp edges shift a channel's mean a little.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[k], 6) << k;
    // The disc of the top-left grid point, client (30, 20), sits at (20, 20) of the thumbnail.
    auto disc = mean(dump, 400, 4, 26, 16, 9, 9);
    auto thumb_disc = mean(thumb.rgb, thumb.width, thumb.components, 16, 16, 9, 9);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(thumb_disc[k], disc[k], 12) << k;
    // The service saw the whole window, asked as the options say.
    auto request = service_.requests().back();
    EXPECT_EQ(request.parts.back().name, "mode");
    EXPECT_EQ(last_image().width, 400u - 2 * origin->x);
    EXPECT_TRUE(nothing_stored());
}

TEST_P(BoardPickerCommands, AnswersWithoutBoards) {
    FakeClient client({"--size", "200x220"});
    ASSERT_TRUE(client.ready());
    for (Json data : {Json::object(), Json{{"boards", nullptr}}, Json{{"boards", {{"x", 1}}}},
                      Json::array({1}), Json("boards")}) {
        answer(data);
        Reply reply = call("detect_board_picker", {{"hwnd", client.window()}});
        EXPECT_EQ(reply.json, R"({"boards":[]})") << data;
    }
    service_.answer(tv::testdata::TestResponse::json(R"({"code":3,"message":"无法识别"})"));
    EXPECT_EQ(call("detect_board_picker", {{"hwnd", client.window()}}).json, "\"无法识别\"");
    EXPECT_EQ(call("detect_board_picker", {{"title", 5}}).json, "\"缺少 hwnd 或 title 参数\"");
    EXPECT_TRUE(nothing_stored());
}

TEST_P(BoardPickerCommands, TheProbeTakesOnlyTheBooleanTrue) {
    FakeClient client({"--size", "200x220"});
    ASSERT_TRUE(client.ready());
    struct Case {
        Json data;
        const char* expected;
    } cases[] = {
        {{{"boardDetected", true}}, "true"},    {{{"boardDetected", false}}, "false"},
        {{{"boardDetected", "true"}}, "false"}, {{{"boardDetected", 1}}, "false"},
        {Json::array({true}), "false"},         {Json::object(), "false"},
    };
    for (const auto& c : cases) {
        answer(c.data);
        EXPECT_EQ(call("detect_board_probe", {{"hwnd", client.window()}}).json, c.expected)
            << c.data;
    }
    auto origin = client_offset_in_frame(client.window(), 0, 0);
    ASSERT_TRUE(origin);
    EXPECT_GE(last_image().height, 220u);
    service_.answer(tv::testdata::TestResponse::json(R"({"code":3})"));
    EXPECT_EQ(call("detect_board_probe", {{"hwnd", client.window()}}).json, "\"服务端错误\"");
    EXPECT_TRUE(nothing_stored());
}

}  // namespace
}  // namespace tv
