// detect_bench: `detect_recognize_frame`'s own time on a 1920 × 1080 frame, the fake recognition
// service answering at once over loopback, and the board picker's thumbnails; each the median
// of its runs.
#include <cstdio>
#include <vector>

#include "app/detect/board_picker.h"
#include "app/detect/frame_fingerprint.h"
#include "app/detect/frame_recognition.h"
#include "app/detect/remote_detect.h"
#include "app/net/testing/test_certificates.h"
#include "app/testing/fake_recognition_service.h"
#include "app/testing/median_time.h"

namespace {

// A game window's picture: a shaded background, a board of 60-pixel cells at (300, 200) with
// its grid lines and a disc on every other point.
tv::Frame window_picture() {
    tv::Frame frame{1920, 1080, std::vector<std::uint8_t>(1920 * 1080 * 4)};
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            std::uint8_t* p = &frame.pixels[(y * frame.width + x) * 4];
            std::uint8_t shade = std::uint8_t(60 + (x + y) / 24);
            p[0] = shade, p[1] = std::uint8_t(shade / 2), p[2] = 40, p[3] = 255;
            int gx = int(x) - 300, gy = int(y) - 200;
            bool on_board = gx >= 0 && gx <= 480 && gy >= 0 && gy <= 540;
            if (on_board && (gx % 60 == 0 || gy % 60 == 0)) p[0] = p[1] = p[2] = 0;
            int dx = (gx + 30) % 60 - 30, dy = (gy + 30) % 60 - 30;
            if (on_board && dx * dx + dy * dy < 24 * 24 && ((gx + 30) / 60 + (gy + 30) / 60) % 2) {
                p[0] = 200, p[1] = 30, p[2] = 30;
            }
        }
    }
    return frame;
}

}  // namespace

using tv::testdata::median_ms;

int main() {
    tv::testdata::FakeRecognitionService service;
    tv::VisionSettings settings;
    settings.base_url = service.base_url();
    settings.vision_key = service.key();
    settings.http.ca_file = tv::testdata::test_certificates().ca_file;
    auto state = tv::build_vision_client(settings);
    if (!state) {
        std::fprintf(stderr, "detect_bench: %s\n", state.error().message.c_str());
        return 1;
    }
    auto frame = std::make_shared<const tv::Frame>(window_picture());
    std::string fingerprint = tv::frame_fingerprint(frame->pixels, frame->width, frame->height);
    tv::cache_frame(*state, frame, fingerprint);
    const tv::WindowHandle window = 1;
    const tv::FrameSource source{nullptr, [](tv::WindowHandle, std::int32_t x, std::int32_t y) {
                                     return tv::Result<tv::ClientPoint>(tv::ClientPoint{x, y});
                                 }};
    auto recognize = [&] {
        return tv::recognize_frame_service(*state, window, fingerprint, std::nullopt, source).ok();
    };
    const int runs = 30;
    std::printf("first recognition, whole frame 1920 × 1080: %.2f ms\n",
                median_ms(runs, recognize));
    tv::set_board_rect(*state, window, {300, 200, 480, 540, 60, 60});
    std::printf("recognition of a board of 60-pixel cells (crop 600 × 660): %.2f ms\n",
                median_ms(runs, recognize));
    tv::Json boards = tv::Json::parse(R"([
        {"left":300,"top":200,"width":480,"height":540},
        {"left":1200,"top":100,"width":800,"height":900},
        {"left":40,"top":700,"width":240,"height":270}])");
    std::printf("board picker thumbnails, three candidates: %.2f ms\n", median_ms(runs, [&] {
                    return tv::board_picker_thumbnails(*frame, boards).size() == 3;
                }));
    return 0;
}
