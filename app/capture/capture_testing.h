// What the capture tests compare: a fake client's own picture and the client area of a frame.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/capture/frame.h"
#include "app/capture/window_geometry.h"
#include "app/shell/temp_folder_testing.h"
#include "app/testing/fake_client.h"
#include "app/testing/png_file.h"

namespace tv {

// The client's picture as it dumps it, RGBA.
inline std::vector<std::uint8_t> dumped_picture(testdata::FakeClient& client,
                                                const TempFolder& folder) {
    std::string path = (folder.path() / "dump.png").string();
    EXPECT_EQ(client.command("dump " + path), "ok");
    return testdata::read_png(path).value_or(testdata::RgbaImage{}).pixels;
}

// The client area of a frame aligned with window_screen_rect, which under a manager also holds
// its decorations.
inline std::vector<std::uint8_t> client_part(const Frame& frame, WindowHandle window) {
    auto origin = client_offset_in_frame(window, 0, 0);
    auto client = platform::window_client_rect(window);
    if (!origin || !client) return {};
    return crop_rgba(frame.pixels, frame.width, frame.height, -origin->x, -origin->y,
                     client->right - client->left, client->bottom - client->top)
        .pixels;
}

// True once the window's client area has its place in the frame: under a manager, inside the
// decorations it adds after the window is mapped, and the same over four looks 20 ms apart.
inline bool framed(WindowHandle window, bool managed) {
    ClientPoint last{-1, -1};
    int same = 0;
    for (int i = 0; i < 250 && same < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto origin = client_offset_in_frame(window, 0, 0);
        if (!origin || (managed && origin->y >= 0)) {
            same = 0;
            continue;
        }
        same = last == *origin ? same + 1 : 0;
        last = *origin;
    }
    return same >= 3;
}

}  // namespace tv
