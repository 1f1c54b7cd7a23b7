#include "app/platform/x_display.h"

#include "app/platform/x_properties.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

namespace tv::platform {

namespace {

// The trap of this thread: errors on its display are recorded, not reported.
thread_local Display* trapped_display = nullptr;
thread_local int trapped_error = 0;

// Never destroyed: a capture stopped in the background may close its connection while the
// program is already ending.
struct Connections {
    std::mutex mutex;
    std::set<Display*> open;
};

Connections& our_connections() {
    static Connections* instance = new Connections();
    return *instance;
}

bool ours(Display* display) {
    Connections& connections = our_connections();
    std::lock_guard lock(connections.mutex);
    return connections.open.contains(display);
}

int (*previous_handler)(Display*, XErrorEvent*) = nullptr;

int on_x_error(Display* display, XErrorEvent* event) {
    if (display == trapped_display) {
        if (trapped_error == 0) trapped_error = event->error_code;
        return 0;
    }
    // An untrapped error on a connection of ours ends nothing; others go to whoever set the
    // handler before us (the toolkit, for its own connection).
    if (!ours(display) && previous_handler) return previous_handler(display, event);
    return 0;
}

void install_handler() {
    static std::once_flag once;
    std::call_once(once, [] { previous_handler = XSetErrorHandler(on_x_error); });
}

struct ThreadConnection {
    std::unique_ptr<XConnection> connection;
};

}  // namespace

void init_x_threads() {
    static std::once_flag once;
    std::call_once(once, [] { XInitThreads(); });
}

XConnection::XConnection() {
    init_x_threads();
    install_handler();
    const char* name = std::getenv("DISPLAY");
    name_ = name ? name : "";
    display_ = XOpenDisplay(name);
    if (!display_) return;
    Connections& connections = our_connections();
    std::lock_guard lock(connections.mutex);
    connections.open.insert(display_);
}

XConnection::~XConnection() {
    if (!display_) return;
    {
        Connections& connections = our_connections();
        std::lock_guard lock(connections.mutex);
        connections.open.erase(display_);
    }
    forget_atoms(display_);
    XCloseDisplay(display_);
}

Display* thread_display() {
    thread_local ThreadConnection current;
    const char* name = std::getenv("DISPLAY");
    std::string wanted = name ? name : "";
    if (!current.connection || !current.connection->get() || current.connection->name() != wanted) {
        current.connection.reset();
        current.connection = std::make_unique<XConnection>();
    }
    return current.connection->get();
}

XErrorTrap::XErrorTrap(Display* display)
    : display_(display), outer_display_(trapped_display), outer_error_(trapped_error) {
    trapped_display = display_;
    trapped_error = 0;
}

// Errors of one-way requests that arrive after the trap are dropped by the handler.
XErrorTrap::~XErrorTrap() {
    int inner_error = trapped_error;
    trapped_display = outer_display_;
    trapped_error = outer_display_ == display_ && outer_error_ == 0 ? inner_error : outer_error_;
}

bool XErrorTrap::failed() {
    XSync(display_, False);
    return trapped_error != 0;
}

bool XErrorTrap::had_error() const {
    return trapped_error != 0;
}

}  // namespace tv::platform
