#include "app/detect/board_picker.h"

#include <gtest/gtest.h>

#include "app/detect/frame_testing.h"
#include "app/shell/base64.h"
#include "app/shell/log_capture_testing.h"
#include "app/testing/jpeg_file.h"

namespace tv {
namespace {

testdata::DecodedJpeg decode_thumb(const Json& candidate) {
    auto bytes = base64_decode(candidate["thumb"].get<std::string>());
    EXPECT_TRUE(bytes);
    if (!bytes) return {};
    return testdata::decode_jpeg(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
}

TEST(PickerCrop, Table) {
    struct Case {
        const char* candidate;
        PickerCrop crop;
    } cases[] = {
        {R"({"width":800,"height":900})", {0, 0, 900, 1000, true}},
        {R"({"left":100,"top":100,"width":80,"height":90})", {95, 95, 90, 100, true}},
        {R"({"left":10,"top":10,"width":3,"height":4})", {9, 9, 5, 6, true}},
        {R"({"left":1800,"top":0,"width":400,"height":300,"cellW":100,"cellH":100})",
         {1420, 0, 500, 400, true}},
        {R"({"left":300,"top":50,"width":2500,"height":90})", {0, 0, 1920, 250, true}},
        {R"({"left":300,"top":50,"width":80,"height":90,"cellW":0,"cellH":-7})",
         {295, 45, 90, 100, true}},
        {R"({"left":-50,"top":-50,"width":80,"height":90})", {0, 0, 90, 100, true}},
        {R"({"width":0,"height":90})", {0, 0, 4, 94, false}},
        {R"({"width":80,"height":-5})", {0, 0, 84, -1, false}},
        {R"({"width":"80","height":90})", {0, 0, 4, 94, false}},
        {R"({"width":80.5,"height":90})", {0, 0, 4, 94, false}},
        {R"({"left":9223372036854775807,"top":9223372036854775807,"width":9223372036854775807,
             "height":9223372036854775807})",
         {0, 0, 1920, 1080, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(picker_crop(Json::parse(c.candidate), 1920, 1080), c.crop) << c.candidate;
    }
}

TEST(BoardPickerThumbnails, EachCandidateWithItsPicture) {
    // Red grows to the right and green downwards, so a thumbnail's colour tells where it was cut.
    Frame frame = paint_frame(1920, 1080, [](std::uint32_t x, std::uint32_t y) {
        return Colour{std::uint8_t(x / 8), std::uint8_t(y / 5), 90};
    });
    Json boards = Json::parse(R"([
        {"width":800,"height":900,"name":"big"},
        {"left":100,"top":100,"width":80,"height":90,"thumb":"old"},
        {"left":1800,"width":400,"height":300,"cellW":100,"cellH":100},
        {"width":0,"height":90,"score":0.5},
        7, "board", null
    ])");
    Json out = board_picker_thumbnails(frame, boards);
    ASSERT_EQ(out.size(), 7u);
    auto big = decode_thumb(out[0]);
    EXPECT_EQ(big.width, 540u);
    EXPECT_EQ(big.height, 600u);
    EXPECT_EQ(out[0]["name"], "big");
    auto small = decode_thumb(out[1]);
    EXPECT_EQ(small.width, 90u);
    EXPECT_EQ(small.height, 100u);
    // Its centre pixel is the frame's at (140, 145).
    const std::uint8_t* centre = &small.rgb[(50 * 90 + 45) * 3];
    EXPECT_NEAR(centre[0], 140 / 8, 4);
    EXPECT_NEAR(centre[1], 145 / 5, 4);
    auto edge = decode_thumb(out[2]);
    EXPECT_EQ(edge.width, 500u);
    EXPECT_NEAR(edge.rgb[(200 * 500 + 250) * 3], (1420 + 250) / 8, 4);
    EXPECT_EQ(out[3], Json::parse(R"({"width":0,"height":90,"score":0.5,"thumb":""})"));
    EXPECT_EQ(out[4], 7);
    EXPECT_EQ(out[5], "board");
    EXPECT_EQ(out[6], nullptr);
    for (Json other : {Json(nullptr), Json::object(), Json("[]"), Json(3)}) {
        EXPECT_EQ(board_picker_thumbnails(frame, other), Json::array()) << other;
    }
}

TEST(BoardPickerThumbnails, ACropExactly600HighIsNotScaled) {
    Frame frame = uniform_frame(1000, 900, {10, 200, 30});
    // 540 + 2 × 30 = 600 high.
    Json out = board_picker_thumbnails(
        frame,
        Json::parse(R"([{"width":480,"height":540,"cellW":60,"cellH":60,"left":100,"top":100},
                               {"width":480,"height":541,"cellW":60,"cellH":60,"left":100,"top":100}])"));
    auto exact = decode_thumb(out[0]);
    EXPECT_EQ(exact.width, 540u);
    EXPECT_EQ(exact.height, 600u);
    auto scaled = decode_thumb(out[1]);
    EXPECT_EQ(scaled.height, 600u);
    EXPECT_EQ(scaled.width, 539u);  // 540 × 600 / 601 = 539.1
    EXPECT_NEAR(scaled.rgb[(300 * 539 + 270) * 3 + 1], 200, 4);
}

}  // namespace
}  // namespace tv
