// The connections to the X server: one per thread, and the trap that turns an X error of a
// request into a value instead of the default handler's exit.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace tv::platform {

// Makes Xlib safe for threads; the first call of a program or test main that uses X.
void init_x_threads();

// A connection of our own to $DISPLAY, closed with the object; null when none can be opened.
class XConnection {
  public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* get() const { return display_; }
    const std::string& name() const { return name_; }

  private:
    Display* display_ = nullptr;
    std::string name_;
};

// This thread's connection, opened on first use (again when DISPLAY names another server) and
// closed when the thread ends; null when no server can be reached.
Display* thread_display();

// Collects the X errors of this thread's requests on `display` while it lives. Traps nest.
class XErrorTrap {
  public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits until the server has handled every request made so far; true when one of those made
    // since the trap began failed. Requests with a reply need no wait: see had_error.
    bool failed();
    // True when a request answered so far since the trap began failed.
    bool had_error() const;

  private:
    Display* display_;
    Display* outer_display_;
    int outer_error_;
};

}  // namespace tv::platform
