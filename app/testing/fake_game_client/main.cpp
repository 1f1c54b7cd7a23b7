// fake_game_client: a stand-in for the game client in tests. One 24-bit top-level window that
// draws a board, takes commands on standard input (answered "ok" or "error ...") and reports
// its ready line and every input and window event as JSON lines on standard output. It plays
// like a game client: a click picks a piece, the next click moves it, a face-down piece that
// moves shows the next identity of its reveal list, scripted replies are played on command and
// "undo" takes moves back.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/testing/fake_game_client/canvas.h"
#include "app/testing/fake_game_client/fake_icon.h"

namespace tv::fake_client {
namespace {

constexpr std::string_view kStartFen =
    "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX";

struct Options {
    std::string title = "Fake Jieqi";
    std::string class_name = "FakeJieqiClient";
    int width = 520;
    int height = 600;
    int x = 40;
    int y = 40;
    Scene scene;
    bool topmost = false, tool = false, no_activate = false, dialog = false, untitled = false,
         unmapped = false, no_pid = false;
    long owner = 0;
    std::string icon = "argb";
    std::optional<XRectangle> edit, chrome;
    std::string reveals;               // identities, in order, of the face-down pieces that move
    std::vector<std::string> replies;  // moves played one by one by the "reply" command
};

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr, "fake_game_client: %s\n", problem.c_str());
    std::exit(2);
}

std::vector<int> numbers(const std::string& text, char separator) {
    std::vector<int> values;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) values.push_back(std::stoi(part));
    return values;
}

std::optional<Sprite> load_sprite(const std::string& spec) {
    auto at = spec.rfind('@');
    if (at == std::string::npos) return std::nullopt;
    Sprite sprite;
    std::string place = spec.substr(at + 1);
    auto parts = numbers(place.substr(0, place.find(',', place.find(',') + 1)), ',');
    if (parts.size() != 2) return std::nullopt;
    sprite.x = parts[0];
    sprite.y = parts[1];
    if (auto third = place.find(',', place.find(',') + 1); third != std::string::npos) {
        sprite.scale = std::stod(place.substr(third + 1));
    }
    int channels = 0;
    unsigned char* data =
        stbi_load(spec.substr(0, at).c_str(), &sprite.width, &sprite.height, &channels, 4);
    if (!data || sprite.scale <= 0) return std::nullopt;
    sprite.rgba.assign(data, data + std::size_t(sprite.width) * sprite.height * 4);
    stbi_image_free(data);
    return sprite;
}

XRectangle rectangle(const std::string& text) {
    auto v = numbers(text, ',');
    if (v.size() != 4) usage("a rectangle is X,Y,W,H");
    return {short(v[0]), short(v[1]), (unsigned short)v[2], (unsigned short)v[3]};
}

Options parse_options(int argc, char** argv) {
    Options o;
    o.scene.pieces = *parse_board(kStartFen);
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(flag + " needs a value");
            return argv[++i];
        };
        if (flag == "--title")
            o.title = value();
        else if (flag == "--class")
            o.class_name = value();
        else if (flag == "--size") {
            auto v = numbers(value(), 'x');
            if (v.size() != 2 || v[0] < 1 || v[1] < 1) usage("--size WxH");
            o.width = v[0], o.height = v[1];
        } else if (flag == "--position") {
            auto v = numbers(value(), ',');
            if (v.size() != 2) usage("--position X,Y");
            o.x = v[0], o.y = v[1];
        } else if (flag == "--background")
            o.scene.background = std::stoul(value(), nullptr, 16);
        else if (flag == "--board") {
            auto v = numbers(value(), ',');
            if (v.size() != 3 || v[2] < 1) usage("--board LEFT,TOP,CELL");
            o.scene.board = {v[0], v[1], v[2]};
        } else if (flag == "--fen") {
            auto pieces = parse_board(value());
            if (!pieces) usage("bad FEN");
            o.scene.pieces = *pieces;
        } else if (flag == "--sprite") {
            auto sprite = load_sprite(value());
            if (!sprite) usage("--sprite FILE@X,Y[,SCALE] with a readable image");
            o.scene.sprites.push_back(std::move(*sprite));
        } else if (flag == "--topmost")
            o.topmost = true;
        else if (flag == "--tool")
            o.tool = true;
        else if (flag == "--no-activate")
            o.no_activate = true;
        else if (flag == "--dialog")
            o.dialog = true;
        else if (flag == "--owner")
            o.owner = std::stol(value());
        else if (flag == "--untitled")
            o.untitled = true;
        else if (flag == "--unmapped")
            o.unmapped = true;
        else if (flag == "--no-pid")
            o.no_pid = true;
        else if (flag == "--icon")
            o.icon = value();
        else if (flag == "--edit")
            o.edit = rectangle(value());
        else if (flag == "--chrome")
            o.chrome = rectangle(value());
        else if (flag == "--reveals")
            o.reveals = value();
        else if (flag == "--replies") {
            std::stringstream in(value());
            for (std::string move; std::getline(in, move, ',');) o.replies.push_back(move);
        } else
            usage("unknown option " + flag);
    }
    if (o.icon != "argb" && o.icon != "none" && o.icon != "zero-alpha" && o.icon != "legacy") {
        usage("--icon none|zero-alpha|legacy");
    }
    return o;
}

long long monotonic_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Wall-clock milliseconds, comparable with the times other programs log.
long long epoch_ms() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

void emit(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class Client {
  public:
    explicit Client(Options options) : o_(std::move(options)) {}
    int run();

  private:
    Atom atom(const char* name) { return XInternAtom(d_, name, False); }
    void set_atoms(Window w, const char* property, std::vector<Atom> values);
    void set_cardinal(Window w, const char* property, std::vector<long> values);
    void set_title(Window w, const std::string& title);
    void set_class(Window w, const std::string& name);
    void set_pid(Window w);
    void set_icon();
    Window child(Window parent, XRectangle r, const std::string& class_name);
    void paint();
    void announce_ready();
    void rerender() {
        o_.scene.width = o_.width;
        o_.scene.height = o_.height;
        pixels_ = render(o_.scene);
        paint();
    }
    void handle(XEvent& event);
    // Handles events until one of `type` comes for the window; false after 5 s without one.
    bool await_event(int type);
    void pointer_event(const char* name, Window w, int x, int y, int rx, int ry, unsigned state,
                       bool sent);
    std::string command(const std::string& line);
    std::string message_box(const std::string& title, const std::string& ids, bool hidden);
    void set_state(long state);
    unsigned long property_items(Window w, const char* property, Atom type);
    bool managed();
    bool has_wm_state();
    void answer_ping(XClientMessageEvent& message);
    void click(int x, int y);
    std::string play(const std::string& move);

    Options o_;
    Display* d_ = nullptr;
    Window w_ = 0;
    Window root_ = 0;
    std::vector<std::uint32_t> pixels_;
    bool ready_ = false;
    bool quit_ = false;
    struct Box {
        std::map<Window, long> buttons;  // button window → control id
        Window pressed = 0;
    };
    std::map<Window, Box> boxes_;
    std::optional<BoardPoint> picked_;
    std::size_t next_reveal_ = 0;
    std::size_t next_reply_ = 0;
    std::vector<Pieces> before_moves_;  // the board before each move played, for "undo"
};

void Client::set_atoms(Window w, const char* property, std::vector<Atom> values) {
    XChangeProperty(d_, w, atom(property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values.data()), values.size());
}

void Client::set_cardinal(Window w, const char* property, std::vector<long> values) {
    XChangeProperty(d_, w, atom(property), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values.data()), values.size());
}

void Client::set_title(Window w, const std::string& title) {
    XChangeProperty(d_, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), title.size());
    char* list[] = {const_cast<char*>(title.c_str())};
    XTextProperty text{};
    if (Xutf8TextListToTextProperty(d_, list, 1, XStdICCTextStyle, &text) >= 0) {
        XSetWMName(d_, w, &text);
        XFree(text.value);
    }
}

void Client::set_class(Window w, const std::string& name) {
    XClassHint hint{const_cast<char*>(name.c_str()), const_cast<char*>(name.c_str())};
    XSetClassHint(d_, w, &hint);
}

void Client::set_pid(Window w) {
    if (!o_.no_pid) set_cardinal(w, "_NET_WM_PID", {long(getpid())});
}

void Client::set_icon() {
    if (o_.icon == "none") return;
    if (o_.icon == "legacy") {
        Pixmap colours = XCreatePixmap(d_, w_, kIconSide, kIconSide, 24);
        Pixmap mask = XCreatePixmap(d_, w_, kIconSide, kIconSide, 1);
        GC gc = XCreateGC(d_, colours, 0, nullptr);
        GC mask_gc = XCreateGC(d_, mask, 0, nullptr);
        for (int y = 0; y < kIconSide; ++y) {
            for (int x = 0; x < kIconSide; ++x) {
                XSetForeground(d_, gc, icon_pixel(x, y) & 0xFFFFFF);
                XDrawPoint(d_, colours, gc, x, y);
                XSetForeground(d_, mask_gc, icon_mask_bit(x, y) ? 1 : 0);
                XDrawPoint(d_, mask, mask_gc, x, y);
            }
        }
        XFreeGC(d_, gc);
        XFreeGC(d_, mask_gc);
        XWMHints* hints = XGetWMHints(d_, w_);
        XWMHints fresh{};
        XWMHints& h = hints ? *hints : fresh;
        h.flags |= IconPixmapHint | IconMaskHint;
        h.icon_pixmap = colours;
        h.icon_mask = mask;
        XSetWMHints(d_, w_, &h);
        if (hints) XFree(hints);
        return;
    }
    std::vector<long> data{kIconSide, kIconSide};
    for (int y = 0; y < kIconSide; ++y) {
        for (int x = 0; x < kIconSide; ++x) {
            std::uint32_t argb = icon_pixel(x, y);
            if (o_.icon == "zero-alpha") argb &= 0xFFFFFF;
            data.push_back(long(argb));
        }
    }
    set_cardinal(w_, "_NET_WM_ICON", data);
}

Window Client::child(Window parent, XRectangle r, const std::string& class_name) {
    XSetWindowAttributes attrs{};
    attrs.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    // Input only: the child takes input yet leaves the parent's picture as it is.
    Window w = XCreateWindow(d_, parent, r.x, r.y, r.width, r.height, 0, 0, InputOnly,
                             CopyFromParent, CWEventMask, &attrs);
    set_class(w, class_name);
    XMapWindow(d_, w);
    return w;
}

void Client::paint() {
    if (!w_ || pixels_.empty()) return;
    Visual* visual = DefaultVisual(d_, DefaultScreen(d_));
    auto shift = [](unsigned long mask) {
        int s = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++s;
        return s;
    };
    int rs = shift(visual->red_mask), gs = shift(visual->green_mask), bs = shift(visual->blue_mask);
    std::vector<std::uint32_t> native(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        std::uint32_t p = pixels_[i];
        native[i] = ((p >> 16) & 0xFF) << rs | ((p >> 8) & 0xFF) << gs | (p & 0xFF) << bs;
    }
    XImage* image = XCreateImage(d_, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(native.data()),
                                 o_.width, o_.height, 32, 0);
    // The picture is the window's background: the server shows it wherever the window is
    // exposed, at once and whether or not this program is handling events (a hang).
    Pixmap picture = XCreatePixmap(d_, w_, o_.width, o_.height, 24);
    GC gc = DefaultGC(d_, DefaultScreen(d_));
    XPutImage(d_, picture, gc, image, 0, 0, 0, 0, o_.width, o_.height);
    image->data = nullptr;
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(d_, w_, picture);
    XFreePixmap(d_, picture);
    XClearWindow(d_, w_);
    XFlush(d_);
}

// Ready once the window is on the screen with its picture; a window that a manager stacks
// under others gets no Expose, so the map and the viewable state decide, and WM_STATE, which a
// manager sets once it has framed the window (a busy manager takes seconds for that).
void Client::announce_ready() {
    if (ready_) return;
    for (int i = 0; i < 2000; ++i) {
        XWindowAttributes attrs;
        if (o_.unmapped || (XGetWindowAttributes(d_, w_, &attrs) && attrs.map_state == IsViewable &&
                            (!managed() || has_wm_state()))) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XSync(d_, False);
    ready_ = true;
    emit("{\"ready\":true,\"window\":" + std::to_string(w_) +
         ",\"pid\":" + std::to_string(getpid()) + "}");
}

// How many items of `type` the window's property holds (0 when it has none).
unsigned long Client::property_items(Window w, const char* property, Atom type) {
    Atom actual;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, w, atom(property), 0, 2, False, type, &actual, &format, &count,
                           &after, &data) != Success) {
        count = 0;
    }
    if (data) XFree(data);
    return count;
}

bool Client::has_wm_state() {
    return property_items(w_, "WM_STATE", AnyPropertyType) > 0;
}

bool Client::managed() {
    return property_items(root_, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) > 0;
}

// Without a window manager the client keeps WM_STATE itself, so that iconify is seen.
void Client::set_state(long state) {
    long values[] = {state, None};
    XChangeProperty(d_, w_, atom("WM_STATE"), atom("WM_STATE"), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values), 2);
}

void Client::pointer_event(const char* name, Window w, int x, int y, int rx, int ry, unsigned state,
                           bool sent) {
    char line[320];
    std::snprintf(line, sizeof line,
                  "{\"event\":\"%s\",\"window\":%lu,\"x\":%d,\"y\":%d,\"root_x\":%d,\"root_y\":%d,"
                  "\"state\":%u,\"send_event\":%s,\"ms\":%lld}",
                  name, w, x, y, rx, ry, state, sent ? "true" : "false", monotonic_ms());
    emit(line);
}

void flag_event(const char* name, Window w, const char* flag, bool value) {
    char line[160];
    std::snprintf(line, sizeof line, "{\"event\":\"%s\",\"window\":%lu,\"%s\":%s,\"ms\":%lld}",
                  name, w, flag, value ? "true" : "false", monotonic_ms());
    emit(line);
}

void Client::answer_ping(XClientMessageEvent& message) {
    XEvent reply{};
    reply.xclient = message;
    reply.xclient.window = root_;
    XSendEvent(d_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
    XFlush(d_);
}

bool Client::await_event(int type) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    XFlush(d_);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(d_)) {
            XEvent event;
            XNextEvent(d_, &event);
            handle(event);
            if (event.type == type && event.xany.window == w_) return true;
        }
        pollfd fd{ConnectionNumber(d_), POLLIN, 0};
        poll(&fd, 1, 50);
    }
    return false;
}

void Client::handle(XEvent& event) {
    char line[320];
    switch (event.type) {
        case MotionNotify: {
            auto& m = event.xmotion;
            pointer_event("motion", m.window, m.x, m.y, m.x_root, m.y_root, m.state, m.send_event);
            break;
        }
        case ButtonPress:
        case ButtonRelease: {
            auto& b = event.xbutton;
            bool press = event.type == ButtonPress;
            pointer_event(press ? "press" : "release", b.window, b.x, b.y, b.x_root, b.y_root,
                          b.state, b.send_event);
            if (press && b.button == Button1 && b.window == w_) click(b.x, b.y);
            for (auto& [box, record] : boxes_) {
                auto button = record.buttons.find(b.window);
                if (button == record.buttons.end()) continue;
                if (press) {
                    record.pressed = b.window;
                } else if (record.pressed == b.window) {
                    std::snprintf(line, sizeof line,
                                  "{\"event\":\"button\",\"window\":%lu,\"box\":%lu,\"id\":%ld,"
                                  "\"ms\":%lld}",
                                  b.window, box, button->second, monotonic_ms());
                    emit(line);
                    Window gone = box;
                    boxes_.erase(box);
                    XDestroyWindow(d_, gone);
                    XFlush(d_);
                }
                break;
            }
            break;
        }
        case FocusIn:
        case FocusOut:
            flag_event("focus", event.xfocus.window, "in", event.type == FocusIn);
            break;
        case MapNotify:
        case UnmapNotify:
            flag_event("map", event.xany.window, "mapped", event.type == MapNotify);
            if (event.type == MapNotify && event.xany.window == w_) announce_ready();
            break;
        case ConfigureNotify: {
            auto& c = event.xconfigure;
            if (c.window != w_) break;
            std::snprintf(line, sizeof line,
                          "{\"event\":\"configure\",\"window\":%lu,\"x\":%d,\"y\":%d,"
                          "\"width\":%d,\"height\":%d,\"send_event\":%s,\"ms\":%lld}",
                          c.window, c.x, c.y, c.width, c.height, c.send_event ? "true" : "false",
                          monotonic_ms());
            emit(line);
            if (c.width != o_.width || c.height != o_.height) {
                o_.width = c.width;
                o_.height = c.height;
                rerender();
            }
            break;
        }
        case ClientMessage:
            if (event.xclient.message_type == atom("WM_PROTOCOLS") &&
                Atom(event.xclient.data.l[0]) == atom("_NET_WM_PING")) {
                answer_ping(event.xclient);
            }
            break;
        default:
            break;
    }
}

// A click picks the piece under it; the next click on another point moves the picked piece
// there unless a piece of its own side stands there, which is picked instead; a click on the
// picked piece drops it.
void Client::click(int x, int y) {
    auto point = nearest_point(o_.scene.board, x, y);
    std::string name = point ? point_name(*point) : "";
    char line[200];
    std::snprintf(line, sizeof line,
                  "{\"event\":\"click\",\"x\":%d,\"y\":%d,\"point\":%s%s%s,\"epoch_ms\":%lld}", x,
                  y, point ? "\"" : "", point ? name.c_str() : "null", point ? "\"" : "",
                  epoch_ms());
    emit(line);
    if (!point) {
        picked_.reset();
        return;
    }
    char here = o_.scene.pieces[point->row][point->file];
    if (picked_ == point) {
        picked_.reset();
        return;
    }
    if (picked_) {
        char mover = o_.scene.pieces[picked_->row][picked_->file];
        if (!here || !same_side(here, mover)) {
            play(point_name(*picked_) + name);
            return;
        }
    }
    picked_.reset();
    if (here) picked_ = point;
}

// Plays `move` (from and to point names) on the board, the mover revealed when face down;
// "" when played, else the error answer.
std::string Client::play(const std::string& move) {
    auto from = move.size() == 4 ? parse_point(move.substr(0, 2)) : std::nullopt;
    auto to = move.size() == 4 ? parse_point(move.substr(2)) : std::nullopt;
    if (!from || !to || *from == *to) return "error bad move " + move;
    char& source = o_.scene.pieces[from->row][from->file];
    if (!source) return "error no piece on " + move.substr(0, 2);
    before_moves_.push_back(o_.scene.pieces);
    char piece = source;
    std::string revealed;
    if ((piece == 'X' || piece == 'x') && next_reveal_ < o_.reveals.size()) {
        char identity = o_.reveals[next_reveal_++];
        piece = piece == 'X' ? char(std::toupper(identity)) : char(std::tolower(identity));
        revealed = std::string(1, piece);
    }
    source = 0;
    o_.scene.pieces[to->row][to->file] = piece;
    picked_.reset();
    rerender();
    XSync(d_, False);
    emit("{\"event\":\"move\",\"move\":\"" + move + "\",\"piece\":\"" + std::string(1, piece) +
         "\",\"revealed\":\"" + revealed + "\",\"epoch_ms\":" + std::to_string(epoch_ms()) + "}");
    return "";
}

std::vector<std::string> words(const std::string& line) {
    // Blank-separated; a word in double quotes may hold blanks.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            auto end = line.find('"', i + 1);
            if (end == std::string::npos) end = line.size();
            out.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            auto end = line.find(' ', i);
            if (end == std::string::npos) end = line.size();
            out.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

std::string Client::message_box(const std::string& title, const std::string& ids, bool hidden) {
    std::vector<int> controls;
    try {
        controls = numbers(ids, ',');
    } catch (...) {
        return "error bad ids";
    }
    int width = 20 + 80 * int(controls.size()), height = 100;
    XSetWindowAttributes attrs{};
    attrs.background_pixel = 0xE0E0E0;
    attrs.event_mask = StructureNotifyMask;
    Window box = XCreateWindow(d_, root_, o_.x + 40, o_.y + 40, width, height, 0, 24, InputOutput,
                               CopyFromParent, CWBackPixel | CWEventMask, &attrs);
    set_class(box, "#32770");
    set_title(box, title);
    set_pid(box);
    set_atoms(box, "_NET_WM_WINDOW_TYPE", {atom("_NET_WM_WINDOW_TYPE_DIALOG")});
    XSetTransientForHint(d_, box, w_);
    Atom protocols[] = {atom("_NET_WM_PING"), atom("WM_DELETE_WINDOW")};
    XSetWMProtocols(d_, box, protocols, 2);
    Box record;
    std::string buttons;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        XSetWindowAttributes button_attrs{};
        button_attrs.background_pixel = 0xA0A0A0;
        button_attrs.event_mask = ButtonPressMask | ButtonReleaseMask;
        Window button = XCreateWindow(d_, box, 10 + 80 * int(i), 60, 70, 24, 0, 24, InputOutput,
                                      CopyFromParent, CWBackPixel | CWEventMask, &button_attrs);
        set_class(button, "Button");
        set_cardinal(button, "_TVC_CTRL_ID", {controls[i]});
        XMapWindow(d_, button);
        record.buttons[button] = controls[i];
        if (!buttons.empty()) buttons += ',';
        buttons += '"';
        buttons += std::to_string(controls[i]);
        buttons += "\":";
        buttons += std::to_string(button);
    }
    boxes_[box] = record;
    if (!hidden) XMapWindow(d_, box);
    XSync(d_, False);
    emit("{\"event\":\"box\",\"window\":" + std::to_string(box) + ",\"buttons\":{" + buttons +
         "},\"ms\":" + std::to_string(monotonic_ms()) + "}");
    return "ok";
}

std::string Client::command(const std::string& line) {
    auto w = words(line);
    if (w.empty()) return "error empty command";
    const std::string& name = w[0];
    try {
        if (name == "fen" && w.size() >= 2) {
            auto pieces = parse_board(line.substr(line.find(' ') + 1));
            if (!pieces) return "error bad fen";
            o_.scene.pieces = *pieces;
            before_moves_.clear();
            picked_.reset();
            rerender();
        } else if (name == "undo" && w.size() == 1) {
            // Takes the last move back as a client's undo does: a revealed mover is face down
            // again; the reveal list goes on with its next identity.
            if (before_moves_.empty()) return "error nothing to undo";
            o_.scene.pieces = before_moves_.back();
            before_moves_.pop_back();
            picked_.reset();
            rerender();
            emit("{\"event\":\"undo\",\"epoch_ms\":" + std::to_string(epoch_ms()) + "}");
        } else if (name == "reply" && w.size() == 1) {
            if (next_reply_ >= o_.replies.size()) return "error no reply left";
            std::string problem = play(o_.replies[next_reply_]);
            if (!problem.empty()) return problem;
            ++next_reply_;
        } else if (name == "move" && w.size() == 3) {
            XMoveWindow(d_, w_, std::stoi(w[1]), std::stoi(w[2]));
        } else if (name == "resize" && w.size() == 3) {
            XResizeWindow(d_, w_, std::stoi(w[1]), std::stoi(w[2]));
        } else if (name == "iconify") {
            if (managed()) {
                XIconifyWindow(d_, w_, DefaultScreen(d_));
            } else {
                set_state(IconicState);
                XUnmapWindow(d_, w_);
            }
            // Done once the window is off the screen, so that a restore after it finds it so.
            if (!await_event(UnmapNotify)) return "error not iconified";
        } else if (name == "restore") {
            if (!managed()) XDeleteProperty(d_, w_, atom("WM_STATE"));
            XMapRaised(d_, w_);
            if (!await_event(MapNotify)) return "error not restored";
        } else if (name == "raise") {
            XRaiseWindow(d_, w_);
        } else if (name == "title" && w.size() >= 2) {
            set_title(w_, line.substr(line.find(' ') + 1));
        } else if (name == "msgbox" && (w.size() == 3 || (w.size() == 4 && w[3] == "hidden"))) {
            return message_box(w[1], w[2], w.size() == 4);
        } else if (name == "hang" && w.size() == 2) {
            int ms = std::stoi(w[1]);
            emit("ok");
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return "";
        } else if (name == "dump" && w.size() == 2) {
            std::vector<std::uint8_t> rgba(pixels_.size() * 4);
            for (std::size_t i = 0; i < pixels_.size(); ++i) {
                rgba[i * 4] = pixels_[i] >> 16;
                rgba[i * 4 + 1] = pixels_[i] >> 8;
                rgba[i * 4 + 2] = pixels_[i];
                rgba[i * 4 + 3] = 255;
            }
            if (!stbi_write_png(w[1].c_str(), o_.width, o_.height, 4, rgba.data(), o_.width * 4)) {
                return "error cannot write " + w[1];
            }
        } else if (name == "quit") {
            quit_ = true;
        } else {
            return "error unknown command " + line;
        }
    } catch (const std::exception& e) {
        return std::string("error ") + e.what();
    }
    XSync(d_, False);
    return "ok";
}

int Client::run() {
    d_ = XOpenDisplay(nullptr);
    if (!d_) usage("cannot open the display");
    root_ = DefaultRootWindow(d_);
    XVisualInfo visual;
    if (!XMatchVisualInfo(d_, DefaultScreen(d_), 24, TrueColor, &visual)) usage("no 24-bit visual");
    XSetWindowAttributes attrs{};
    attrs.background_pixel = o_.scene.background;
    attrs.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                       StructureNotifyMask;
    w_ = XCreateWindow(d_, root_, o_.x, o_.y, o_.width, o_.height, 0, 24, InputOutput,
                       DefaultVisual(d_, DefaultScreen(d_)), CWBackPixel | CWEventMask, &attrs);
    if (!o_.untitled) set_title(w_, o_.title);
    set_class(w_, o_.class_name);
    set_pid(w_);
    XSizeHints size{};
    size.flags = USPosition | USSize;
    size.x = o_.x, size.y = o_.y, size.width = o_.width, size.height = o_.height;
    XSetWMNormalHints(d_, w_, &size);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = !o_.no_activate;
    hints.initial_state = NormalState;
    XSetWMHints(d_, w_, &hints);
    std::vector<Atom> protocols{atom("_NET_WM_PING"), atom("WM_DELETE_WINDOW")};
    XSetWMProtocols(d_, w_, protocols.data(), protocols.size());
    std::vector<Atom> state;
    if (o_.topmost) state.push_back(atom("_NET_WM_STATE_ABOVE"));
    if (!state.empty()) set_atoms(w_, "_NET_WM_STATE", state);
    if (o_.tool) set_atoms(w_, "_NET_WM_WINDOW_TYPE", {atom("_NET_WM_WINDOW_TYPE_UTILITY")});
    if (o_.dialog) set_atoms(w_, "_NET_WM_WINDOW_TYPE", {atom("_NET_WM_WINDOW_TYPE_DIALOG")});
    if (o_.owner) XSetTransientForHint(d_, w_, Window(o_.owner));
    set_icon();
    if (o_.edit) child(w_, *o_.edit, "Edit");
    if (o_.chrome) {
        Window outer = child(w_, *o_.chrome, "Chrome_RenderWidgetHostHWND");
        XRectangle inner{short(o_.chrome->width / 2), short(o_.chrome->height / 2),
                         (unsigned short)(o_.chrome->width - o_.chrome->width / 2),
                         (unsigned short)(o_.chrome->height - o_.chrome->height / 2)};
        child(outer, inner, "Chrome_WidgetWin_1");
    }
    rerender();
    if (o_.unmapped) {
        announce_ready();
    } else {
        XMapWindow(d_, w_);
    }
    XFlush(d_);

    std::string input;
    while (!quit_) {
        while (XPending(d_)) {
            XEvent event;
            XNextEvent(d_, &event);
            handle(event);
        }
        pollfd fds[2] = {{ConnectionNumber(d_), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, 1000) < 0) continue;
        if (fds[1].revents) {
            char buffer[4096];
            ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) break;  // the test ended
            input.append(buffer, got);
            for (auto end = input.find('\n'); end != std::string::npos; end = input.find('\n')) {
                std::string line = input.substr(0, end);
                input.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                std::string answer = command(line);
                if (!answer.empty()) emit(answer);
                if (quit_) break;
            }
        }
    }
    XCloseDisplay(d_);
    return 0;
}

}  // namespace
}  // namespace tv::fake_client

int main(int argc, char** argv) {
    return tv::fake_client::Client(tv::fake_client::parse_options(argc, argv)).run();
}
