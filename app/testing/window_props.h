// Reading and writing window properties of live windows from a test, on a connection of its
// own, so that tests need not include Xlib (whose macros clash with names of the program).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tv::testdata {

// The CARDINAL property `name` of the window; empty when it is absent.
std::vector<long> cardinal_property(std::int64_t window, const std::string& name);
// Replaces the CARDINAL property `name` of the window.
void set_cardinal_property(std::int64_t window, const std::string& name, std::vector<long> values);

struct FrameExtents {
    long left = 0, right = 0, top = 0, bottom = 0;
};
// The manager's frame around the client (_NET_FRAME_EXTENTS), zeros without one.
FrameExtents frame_extents(std::int64_t window);

}  // namespace tv::testdata
