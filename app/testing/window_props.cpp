#include "app/testing/window_props.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

namespace tv::testdata {

namespace {

// A connection for one request, to a window the test knows is there.
struct Connection {
    Display* display = XOpenDisplay(nullptr);
    ~Connection() {
        if (display) XCloseDisplay(display);
    }
};

}  // namespace

std::vector<long> cardinal_property(std::int64_t window, const std::string& name) {
    Connection c;
    if (!c.display) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(c.display, Window(window), XInternAtom(c.display, name.c_str(), False),
                           0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_CARDINAL && format == 32) {
        auto* longs = reinterpret_cast<long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

void set_cardinal_property(std::int64_t window, const std::string& name, std::vector<long> values) {
    Connection c;
    if (!c.display) return;
    XChangeProperty(c.display, Window(window), XInternAtom(c.display, name.c_str(), False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values.data()), int(values.size()));
    XSync(c.display, False);
}

void set_utf8_property(std::int64_t window, const std::string& name, const std::string& bytes) {
    Connection c;
    if (!c.display) return;
    XChangeProperty(c.display, Window(window), XInternAtom(c.display, name.c_str(), False),
                    XInternAtom(c.display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    XSync(c.display, False);
}

FrameExtents frame_extents(std::int64_t window) {
    auto values = cardinal_property(window, "_NET_FRAME_EXTENTS");
    if (values.size() != 4) return {};
    return {values[0], values[1], values[2], values[3]};
}

std::pair<int, int> pointer_position() {
    Connection c;
    if (!c.display) return {-1, -1};
    Window root = 0, child = 0;
    int x = -1, y = -1, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(c.display, DefaultRootWindow(c.display), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
}

OwnWindow::OwnWindow(const std::string& title, std::int64_t owner) {
    Display* display = XOpenDisplay(nullptr);
    display_ = display;
    if (!display) return;
    Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 200, 100, 0, 0, 0xFFFFFF);
    window_ = std::int64_t(window);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    if (owner) XSetTransientForHint(display, window, Window(owner));
    XMapWindow(display, window);
    XSync(display, False);
}

OwnWindow::~OwnWindow() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

}  // namespace tv::testdata
