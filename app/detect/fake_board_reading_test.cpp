// The fake recognition service reads the fake game client's drawing from the sealed JPEG that
// the program posts, by the client's own drawing code, and never from anything else.
#include <gtest/gtest.h>

#include "app/capture/jpeg.h"
#include "app/detect/remote_detect.h"
#include "app/net/testing/test_certificates.h"
#include "app/testing/fake_game_client/canvas.h"
#include "app/testing/fake_recognition_service.h"

namespace tv {
namespace {

using testdata::FakeRecognitionService;

class FakeBoardReading : public ::testing::Test {
  protected:
    void SetUp() override {
        service_.read_boards();
        VisionSettings settings;
        settings.base_url = service_.base_url();
        settings.vision_key = service_.key();
        settings.http.ca_file = testdata::test_certificates().ca_file;
        auto built = build_vision_client(settings);
        ASSERT_TRUE(built);
        state_.emplace(std::move(*built));
    }
    // The service's answer to the scene as the program sends it: JPEG, sealed, posted.
    nlohmann::json read(const fake_client::Scene& scene) {
        std::vector<std::uint32_t> pixels = fake_client::render(scene);
        std::vector<std::uint8_t> rgba;
        for (std::uint32_t p : pixels)
            rgba.insert(rgba.end(),
                        {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), 255});
        auto jpeg = encode_jpeg(rgba, scene.width, scene.height);
        EXPECT_TRUE(jpeg);
        std::string image(jpeg->begin(), jpeg->end());
        nlohmann::json options = {{"mode", "jieqi"}};
        auto answer = detect_board_remote(*state_, image, &options);
        EXPECT_TRUE(answer);
        return answer ? *answer : nlohmann::json();
    }

    FakeRecognitionService service_;
    std::optional<DetectState> state_;
};

TEST_F(FakeBoardReading, TheBoardAndItsGridAreReadFromThePixels) {
    struct Case {
        std::string fen;
        fake_client::BoardPlace board;
        int width, height;
    } cases[] = {
        {"xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX", {40, 40, 50}, 520, 600},
        // every identity of both sides, the client's board moved and smaller
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/4x4/4X4/P1P1P1P1P/1C5C1/9/RNBAKABNR", {73, 21, 36}, 420, 400},
        {"3k5/4a4/9/9/9/9/9/9/4A4/4K4", {60, 60, 60}, 620, 680},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        fake_client::Scene scene{
            c.width, c.height, 0xD8B070, c.board, *fake_client::parse_board(c.fen), {}};
        nlohmann::json data = read(scene);
        EXPECT_EQ(data["boardDetected"], true);
        EXPECT_EQ(data["fen"], c.fen + " w");
        EXPECT_NEAR(data["left"].get<int>(), c.board.left, 1);
        EXPECT_NEAR(data["top"].get<int>(), c.board.top, 1);
        EXPECT_EQ(data["cellW"], c.board.cell);
        EXPECT_EQ(data["cellH"], c.board.cell);
        EXPECT_EQ(data["width"], 8 * c.board.cell);
        EXPECT_EQ(data["height"], 9 * c.board.cell);
        EXPECT_EQ(data["pieces"][0]["radius"], c.board.cell * 2 / 5);
        ASSERT_EQ(data["boards"].size(), 1u);
        EXPECT_EQ(data["boards"][0]["left"], data["left"]);
    }
}

TEST_F(FakeBoardReading, NoBoardIsFoundWhereNoGridShows) {
    fake_client::Scene blank{400, 400, 0xD8B070, {}, {}, {}};
    EXPECT_EQ(read(blank), nlohmann::json({{"boardDetected", false}}));
    // a board whose grid runs off the picture
    fake_client::Scene cut{
        300, 300, 0xD8B070, {40, 40, 50}, *fake_client::parse_board("9/9/9/9/9/9/9/9/9/9"), {}};
    EXPECT_EQ(read(cut)["boardDetected"], false);
}

TEST_F(FakeBoardReading, QueuedAnswersStillComeFirst) {
    service_.answer(testdata::TestResponse::json(R"({"code":0,"data":{"fen":"queued"}})"));
    fake_client::Scene scene{
        520, 600, 0xD8B070, {40, 40, 50}, *fake_client::parse_board("9/9/9/9/9/9/9/9/9/4K4"), {}};
    EXPECT_EQ(read(scene)["fen"], "queued");
    EXPECT_EQ(read(scene)["fen"], "9/9/9/9/9/9/9/9/9/4K4 w");
}

}  // namespace
}  // namespace tv
