// capture_bench: the capture methods' times for a 1920 × 1080 fake game client on a private
// Xvfb of 1920 × 1200, and the detection's capture with its fingerprint, each the median of its
// runs.
#include <cstdio>

#include "app/capture/capture_chain.h"
#include "app/capture/fallback_capture.h"
#include "app/capture/session.h"
#include "app/detect/cell_features.h"
#include "app/detect/frame_fingerprint.h"
#include "app/platform/x_display.h"
#include "app/testing/fake_client.h"
#include "app/testing/median_time.h"
#include "app/testing/private_display.h"

using tv::testdata::median_ms;

int main() {
    tv::platform::init_x_threads();
    if (!tv::testdata::use_private_display({1920, 1200, false})) {
        std::fprintf(stderr, "capture_bench: no private X server\n");
        return 1;
    }
    tv::testdata::FakeClient client(
        {"--position", "0,0", "--size", "1920x1080", "--board", "300,200,60"});
    if (!client.ready()) {
        std::fprintf(stderr, "capture_bench: the fake client did not start\n");
        return 1;
    }
    auto window = client.window();
    tv::acquire_wgc_session(window);
    const int runs = 20;
    std::printf("session frame copy: %.2f ms\n",
                median_ms(runs, [&] { return tv::grab_session_frame(window).ok(); }));
    std::printf("composite pixmap:   %.2f ms\n",
                median_ms(runs, [&] { return tv::print_window_capture(window).ok(); }));
    std::printf("root XGetImage:     %.2f ms\n",
                median_ms(runs, [&] { return tv::desktop_crop_wgc_capture(window).ok(); }));
    std::printf("root XShm:          %.2f ms\n",
                median_ms(runs, [&] { return tv::desktop_crop_dxgi_capture(window).ok(); }));
    std::printf("session frame + fingerprint: %.2f ms\n", median_ms(runs, [&] {
                    auto frame = tv::latest_window_frame(window);
                    return frame.ok() && tv::frame_fingerprint((*frame)->pixels, (*frame)->width,
                                                               (*frame)->height)
                                                 .size() == 18;
                }));
    auto frame = tv::latest_window_frame(window);
    if (!frame) return 1;
    const tv::BoardRect board{300, 200, 480, 540, 60, 60};
    std::printf("board feature text, 60-pixel cells: %.3f ms\n", median_ms(runs * 10, [&] {
                    return tv::cell_feature_hashes((*frame)->pixels, (*frame)->width,
                                                   (*frame)->height, board)
                        .has_value();
                }));
    tv::release_wgc_session(window);
    return 0;
}
