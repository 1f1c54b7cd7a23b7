// A main window for tests: answers from plain fields, records every change it is asked for as
// "name arguments...", and fails the operations named in `failing` with the text "window gone".
#pragma once

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/shell_window.h"

namespace tv {

class FakeShellWindow : public ShellWindow {
  public:
    double scale = 1.0;
    PhysicalSize inner{916, 668};
    PhysicalPoint position{0, 0};
    std::vector<ScreenRect> screens{{{0, 0}, {1920, 1080}}};
    std::optional<ScreenRect> primary = ScreenRect{{0, 0}, {1920, 1080}};
    std::set<std::string> failing;
    std::vector<std::string> calls;

    Result<double> scale_factor() override { return answer("scale_factor", scale); }
    Result<PhysicalSize> inner_size() override { return answer("inner_size", inner); }
    Result<PhysicalPoint> outer_position() override { return answer("outer_position", position); }
    Result<PhysicalSize> outer_size() override { return answer("outer_size", inner); }
    Result<std::vector<ScreenRect>> monitors() override { return answer("monitors", screens); }
    Result<std::optional<ScreenRect>> primary_monitor() override {
        return answer("primary_monitor", primary);
    }

    Result<void> set_inner_size(PhysicalSize size) override {
        return change(text("set_inner_size", size.width, size.height), [&] { inner = size; });
    }
    Result<void> set_logical_size(LogicalSize size) override {
        return change(text("set_logical_size", size.width, size.height), [&] {
            inner = {static_cast<std::uint32_t>(size.width * scale),
                     static_cast<std::uint32_t>(size.height * scale)};
        });
    }
    Result<void> set_min_logical_size(LogicalSize size) override {
        return change(text("set_min_logical_size", size.width, size.height), [] {});
    }
    Result<void> set_outer_position(PhysicalPoint p) override {
        return change(text("set_outer_position", p.x, p.y), [&] { position = p; });
    }
    Result<void> set_resizable(bool resizable) override {
        return change(text("set_resizable", resizable), [] {});
    }
    Result<void> center() override {
        return change("center", [] {});
    }
    Result<void> show() override {
        return change("show", [] {});
    }
    Result<void> set_zoom_factor(double factor) override {
        return change(text("set_zoom_factor", factor), [] {});
    }
    Result<void> set_always_on_top(bool on_top) override {
        return change(text("set_always_on_top", on_top), [] {});
    }

  private:
    template <class T>
    Result<T> answer(const std::string& name, const T& value) {
        if (failing.count(name)) return AppError::io("window gone");
        return value;
    }

    Result<void> change(const std::string& call, const std::function<void()>& apply) {
        calls.push_back(call);
        if (failing.count(call.substr(0, call.find(' ')))) return AppError::io("window gone");
        apply();
        return {};
    }

    template <class... Args>
    static std::string text(const char* name, const Args&... args) {
        std::ostringstream out;
        out << std::boolalpha << name;
        ((out << ' ' << args), ...);
        return out.str();
    }
};

}  // namespace tv
