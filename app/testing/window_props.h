// Reading and writing window properties of live windows from a test, on a connection of its
// own, so that tests need not include Xlib (whose macros clash with names of the program).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tv::testdata {

// The CARDINAL property `name` of the window; empty when it is absent.
std::vector<long> cardinal_property(std::int64_t window, const std::string& name);
// Replaces the CARDINAL property `name` of the window.
void set_cardinal_property(std::int64_t window, const std::string& name, std::vector<long> values);
// Replaces the UTF8_STRING property `name` of the window with `bytes`, NULs and all.
void set_utf8_property(std::int64_t window, const std::string& name, const std::string& bytes);

struct FrameExtents {
    long left = 0, right = 0, top = 0, bottom = 0;
};
// The manager's frame around the client (_NET_FRAME_EXTENTS), zeros without one.
FrameExtents frame_extents(std::int64_t window);

// Where the pointer is on the root window.
std::pair<int, int> pointer_position();

// A mapped top-level window of the test process itself (its _NET_WM_PID is the test's), on a
// connection of its own; gone with the object.
class OwnWindow {
  public:
    // `owner` non-zero makes it a dialog transient for that window.
    explicit OwnWindow(const std::string& title, std::int64_t owner = 0);
    ~OwnWindow();
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;
    std::int64_t window() const { return window_; }

  private:
    void* display_ = nullptr;
    std::int64_t window_ = 0;
};

}  // namespace tv::testdata
