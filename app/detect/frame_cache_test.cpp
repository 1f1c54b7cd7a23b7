#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "app/detect/cell_features.h"
#include "app/detect/frame_commands.h"
#include "app/detect/frame_fingerprint.h"
#include "app/detect/frame_testing.h"

namespace tv {
namespace {

constexpr WindowHandle kA = 0x1000, kB = 0x2000;

// Frames and client points scripted per window.
struct ScriptedSource {
    std::map<WindowHandle, Result<SharedFrame>> frames;
    bool throws = false;
    bool convert = true;

    FrameSource source() {
        return {[this](WindowHandle window) -> Result<SharedFrame> {
                    if (throws) throw std::runtime_error("capture thread gone");
                    return frames.at(window);
                },
                [this](WindowHandle, std::int32_t x, std::int32_t y) -> Result<ClientPoint> {
                    if (!convert) return AppError::screenshot("窗口内坐标换算失败");
                    return ClientPoint{x - 4, y - 22};
                }};
    }
};

class FrameCache : public ::testing::Test {
  protected:
    FrameCache() {
        script_.frames.emplace(kA, share(random_frame(120, 130, 1)));
        script_.frames.emplace(kB, share(random_frame(90, 80, 2)));
        source_ = script_.source();
    }
    Result<Json> capture(WindowHandle window) {
        return capture_frame_service(state_, window, source_);
    }
    std::string fingerprint_of(WindowHandle window) {
        auto result = capture(window);
        EXPECT_TRUE(result) << result.error().message;
        return result ? (*result)["fingerprint"].get<std::string>() : "";
    }
    const Frame& frame(WindowHandle window) { return **script_.frames.at(window); }

    DetectState state_;
    ScriptedSource script_;
    FrameSource source_;
};

TEST_F(FrameCache, ACaptureIsCachedUnderItsFingerprint) {
    auto result = capture(kA);
    ASSERT_TRUE(result) << result.error().message;
    const Frame& a = frame(kA);
    EXPECT_EQ(*result, (Json{{"clientOffsetX", -4},
                             {"clientOffsetY", -22},
                             {"fingerprint", frame_fingerprint(a.pixels, a.width, a.height)},
                             {"frameHeight", 130},
                             {"frameWidth", 120}}));
    EXPECT_EQ(result->dump().find("\"clientOffsetX\""), 1u);  // members in byte order
    auto cached = cached_frame_matching(state_, (*result)["fingerprint"]);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->get(), script_.frames.at(kA)->get());  // shared, not copied
}

TEST_F(FrameCache, NothingCachedYet) {
    EXPECT_EQ(cached_frame_matching(state_, "0x0000000000000000").error(),
              AppError::detect("无缓存帧，请先采集"));
    EXPECT_EQ(cached_frame_size(state_).error(), AppError::detect("无缓存帧，请先采集"));
}

TEST_F(FrameCache, ANewerCaptureReplacesTheFrame) {
    std::string a = fingerprint_of(kA);
    std::string b = fingerprint_of(kB);
    ASSERT_NE(a, b);
    EXPECT_EQ(cached_frame_matching(state_, a).error(),
              AppError::detect("帧已被更新的截图覆盖，请重新采集"));
    EXPECT_EQ(cached_frame_size(state_)->width, 90u);
    // Texts are compared, not captures: an unchanged image passes under its older text.
    EXPECT_EQ(fingerprint_of(kB), b);
    EXPECT_TRUE(cached_frame_matching(state_, b));
    EXPECT_FALSE(cached_frame_matching(state_, b.substr(0, 17)));
    EXPECT_FALSE(cached_frame_matching(state_, b + " "));
}

TEST_F(FrameCache, AFailedCaptureLeavesTheCache) {
    std::string a = fingerprint_of(kA);
    script_.frames.insert_or_assign(kB, AppError::screenshot("窗口内容为空(黑屏/最小化/遮挡)"));
    EXPECT_EQ(capture(kB).error(), AppError::screenshot("窗口内容为空(黑屏/最小化/遮挡)"));
    EXPECT_TRUE(cached_frame_matching(state_, a));
    script_.throws = true;
    auto failed = capture(kA);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, ErrorKind::Detect);
    EXPECT_EQ(failed.error().message.rfind("截屏任务失败: task ", 0), 0u) << failed.error().message;
    EXPECT_NE(failed.error().message.find("capture thread gone"), std::string::npos);
    EXPECT_TRUE(cached_frame_matching(state_, a));
}

TEST_F(FrameCache, AFailedConversionKeepsTheNewFrame) {
    std::string a = fingerprint_of(kA);
    script_.convert = false;
    EXPECT_EQ(capture(kB).error(), AppError::screenshot("窗口内坐标换算失败"));
    const Frame& b = frame(kB);
    EXPECT_FALSE(cached_frame_matching(state_, a));
    EXPECT_TRUE(cached_frame_matching(state_, frame_fingerprint(b.pixels, b.width, b.height)));
}

TEST_F(FrameCache, AWindowWithABoardIsFingerprintedByItsFeatures) {
    BoardRect board{20, 15, 80, 90, 10, 10};
    set_board_rect(state_, kA, board);
    const Frame& a = frame(kA);
    std::string features = fingerprint_of(kA);
    EXPECT_EQ(features, cell_feature_hashes(a.pixels, a.width, a.height, board));
    EXPECT_EQ(features.size(), kBoardFeatureLength);
    EXPECT_EQ(fingerprint_of(kA), features);
    // Cells below one pixel: the plain fingerprint.
    set_board_rect(state_, kA, {20, 15, 3, 90, 0, 10});
    EXPECT_EQ(fingerprint_of(kA), frame_fingerprint(a.pixels, a.width, a.height));
}

TEST_F(FrameCache, CellDetailsOfTheCachedFrame) {
    std::string a = fingerprint_of(kA);
    EXPECT_EQ(detect_cell_features_service(state_, kA, a, {0}).error(),
              AppError::detect("棋盘区域未定标，无法取格细节"));
    set_board_rect(state_, kA, {20, 15, 3, 90, 0, 10});
    EXPECT_EQ(detect_cell_features_service(state_, kA, a, {0}).error(),
              AppError::detect("格细节特征计算失败"));
    BoardRect board{20, 15, 80, 90, 10, 10};
    set_board_rect(state_, kB, board);
    // B named with A's fingerprint works on A's frame, with B's rectangle.
    auto details = detect_cell_features_service(state_, kB, a, {0, 89});
    ASSERT_TRUE(details) << details.error().message;
    const Frame& f = frame(kA);
    EXPECT_EQ(
        *details,
        (Json{{"features", cell_detail_blocks(f.pixels, f.width, f.height, board, {0, 89})}}));
    EXPECT_EQ(detect_cell_features_service(state_, kB, "0x", {0}).error(),
              AppError::detect("帧已被更新的截图覆盖，请重新采集"));
}

TEST(BoardRectArgs, Table) {
    struct Case {
        Json params;
        std::optional<BoardRect> rect;  // else the error
        std::string error;
    } cases[] = {
        {{{"rect", {{"width", 80}, {"height", 90}}}}, BoardRect{0, 0, 80, 90, 10, 10}, ""},
        {{{"rect", {{"left", 5}, {"top", -7}, {"width", 84}, {"height", 99}}}},
         BoardRect{5, -7, 84, 99, 11, 11},
         ""},
        {{{"rect", {{"width", 83}, {"height", 94}, {"gridWidth", 0}, {"gridHeight", -3}}}},
         BoardRect{0, 0, 83, 94, 10, 10},
         ""},
        {{{"rect", {{"width", 80}, {"height", 90}, {"gridWidth", 12}, {"gridHeight", 1}}}},
         BoardRect{0, 0, 80, 90, 12, 1},
         ""},
        {{{"rect", {{"width", 3}, {"height", 4}}}}, BoardRect{0, 0, 3, 4, 0, 0}, ""},
        {{{"rect", {{"width", 80}, {"height", 90}, {"left", "1"}, {"top", 1.5}}}},
         BoardRect{0, 0, 80, 90, 10, 10},
         ""},
        {{{"rect",
           {{"width", 9223372036854775807LL},
            {"height", 9223372036854775807LL},
            {"left", 9223372036854775807LL}}}},
         BoardRect{9223372036854775807LL, 0, 9223372036854775807LL, 9223372036854775807LL,
                   1152921504606846976LL, 1024819115206086201LL},
         ""},
        {{{"rect", {{"width", "80"}, {"height", 90}}}}, std::nullopt, "棋盘矩形无效"},
        {{{"rect", {{"width", 80.5}, {"height", 90}}}}, std::nullopt, "棋盘矩形无效"},
        {{{"rect", {{"width", 80}, {"height", 0}}}}, std::nullopt, "棋盘矩形无效"},
        {{{"rect", {{"width", -80}, {"height", 90}}}}, std::nullopt, "棋盘矩形无效"},
        {{{"rect", {{"width", 80}}}}, std::nullopt, "棋盘矩形无效"},
        {{{"rect", {{"width", 9223372036854775808ULL}, {"height", 90}}}},
         std::nullopt,
         "棋盘矩形无效"},
        {{{"rect", "80x90"}}, std::nullopt, "棋盘矩形无效"},
        {{{"rect", nullptr}}, std::nullopt, "棋盘矩形无效"},
        {{{"hwnd", 1}}, std::nullopt, "缺少 rect"},
        {Json::array({1}), std::nullopt, "缺少 rect"},
    };
    for (const auto& c : cases) {
        auto rect = read_board_rect(c.params);
        if (c.rect) {
            ASSERT_TRUE(rect) << c.params << ": " << rect.error().message;
            EXPECT_EQ(*rect, *c.rect) << c.params;
        } else {
            ASSERT_FALSE(rect) << c.params;
            EXPECT_EQ(rect.error(), AppError::bad_request(c.error)) << c.params;
        }
    }
}

}  // namespace
}  // namespace tv
